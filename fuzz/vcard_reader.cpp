// The vCard reader over a file's bytes, in the encoding the file tells and in one more picked
// by the input's length: each record names someone or gives a number; names, numbers and
// groups come trimmed and non-empty (no system groups, none twice); records start on lines of
// the file in order; and never more records than half the colons of the file, since a card
// takes a BEGIN line and a property line, each with its own colon.
#include "contacts/core/vcard_reader.h"

#include "fuzz_support.h"

namespace {

using namespace pelikon;

void checkRecords(QByteArrayView bytes, TextEncoding encoding) {
    const std::vector<ImportRecord> records = readVCards(bytes, encoding);
    const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    // The lines and colons as the reader sees the bytes: UTF-16 is read as text first.
    const QString text = utf16 ? decodeText(bytes, encoding) : QString();
    const qsizetype colons = utf16 ? text.count(u':') : bytes.count(':');
    const qsizetype lines = utf16 ? text.count(u'\n') + text.count(u'\r') + 1
                                  : bytes.count('\n') + bytes.count('\r') + 1;
    FUZZ_CHECK(qsizetype(records.size()) * 2 <= colons);

    int lastLine = 0;
    for (const ImportRecord& record : records) {
        FUZZ_CHECK(record.line > lastLine && record.line <= lines);
        lastLine = record.line;
        FUZZ_CHECK(!record.name.isEmpty() || !record.phones.isEmpty());
        FUZZ_CHECK(record.name == record.name.trimmed());
        for (const QString& phone : record.phones)
            FUZZ_CHECK(!phone.isEmpty() && phone == phone.trimmed());
        for (qsizetype i = 0; i < record.groups.size(); ++i) {
            const QString& group = record.groups[i];
            FUZZ_CHECK(!group.isEmpty() && group == group.trimmed());
            FUZZ_CHECK(!group.startsWith(u'*'));
            FUZZ_CHECK(group.compare(u"myContacts", Qt::CaseInsensitive) != 0);
            FUZZ_CHECK(group.compare(u"starred", Qt::CaseInsensitive) != 0);
            FUZZ_CHECK(record.groups.indexOf(group) == i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    (void)looksLikeVCard(bytes);
    const TextEncoding told = detectEncoding(bytes);
    checkRecords(bytes, told);
    const TextEncoding other = importEncodings()[size % importEncodings().size()];
    if (other != told) checkRecords(bytes, other);
    return 0;
}
