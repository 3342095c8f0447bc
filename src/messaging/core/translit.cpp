#include "messaging/core/translit.h"

#include <QHash>
#include <iterator>

#include "messaging/core/text_replace.h"

namespace pelikon {

namespace {

struct Row {
    char16_t letter;
    const char16_t* latin;
};

// Our own table, not a published standard: Ж and З both give Z, Щ gives Sh like Ш, Ы gives I,
// Ё and Э give E, Ъ and Ь vanish. A capital with a two-letter result gives a capital and a small
// letter, also inside a word in capitals. Capitals first, then small letters, each half in
// alphabet order with Ё after Е and Э at the very end.
constexpr Row kTable[] = {
    {u'А', u"A"},  {u'Б', u"B"},  {u'В', u"V"},  {u'Г', u"G"}, {u'Д', u"D"}, {u'Е', u"E"},
    {u'Ё', u"E"},  {u'Ж', u"Z"},  {u'З', u"Z"},  {u'И', u"I"}, {u'Й', u"J"}, {u'К', u"K"},
    {u'Л', u"L"},  {u'М', u"M"},  {u'Н', u"N"},  {u'О', u"O"}, {u'П', u"P"}, {u'Р', u"R"},
    {u'С', u"S"},  {u'Т', u"T"},  {u'У', u"U"},  {u'Ф', u"F"}, {u'Х', u"H"}, {u'Ц', u"C"},
    {u'Ч', u"Ch"}, {u'Ш', u"Sh"}, {u'Щ', u"Sh"}, {u'Ъ', u""},  {u'Ы', u"I"}, {u'Ь', u""},
    {u'Ю', u"Ju"}, {u'Я', u"Ya"}, {u'Э', u"E"},

    {u'а', u"a"},  {u'б', u"b"},  {u'в', u"v"},  {u'г', u"g"}, {u'д', u"d"}, {u'е', u"e"},
    {u'ё', u"e"},  {u'ж', u"z"},  {u'з', u"z"},  {u'и', u"i"}, {u'й', u"j"}, {u'к', u"k"},
    {u'л', u"l"},  {u'м', u"m"},  {u'н', u"n"},  {u'о', u"o"}, {u'п', u"p"}, {u'р', u"r"},
    {u'с', u"s"},  {u'т', u"t"},  {u'у', u"u"},  {u'ф', u"f"}, {u'х', u"h"}, {u'ц', u"c"},
    {u'ч', u"ch"}, {u'ш', u"sh"}, {u'щ', u"sh"}, {u'ъ', u""},  {u'ы', u"i"}, {u'ь', u""},
    {u'ю', u"ju"}, {u'я', u"ya"}, {u'э', u"e"},
};
static_assert(std::size(kTable) == 66);

}  // namespace

QString ToTranslit(const QString& text) {
    // One pass per letter: each pattern is a single Cyrillic letter and each result is Latin, so
    // no pass can create a letter that a later pass would change.
    QString result = text;
    for (const Row& row : kTable)
        result = ReplaceAll(result, QString(QChar(row.letter)), QString::fromUtf16(row.latin));
    return result;
}

qsizetype TranslitLength(const QString& text) {
    // Each table letter's Latin length, by code point, made once from the table itself.
    static const QHash<char16_t, qsizetype> lengths = [] {
        QHash<char16_t, qsizetype> made;
        for (const Row& row : kTable) made.insert(row.letter, QStringView(row.latin).size());
        return made;
    }();
    qsizetype length = 0;
    for (const QChar c : text) length += lengths.value(c.unicode(), 1);
    return length;
}

}  // namespace pelikon
