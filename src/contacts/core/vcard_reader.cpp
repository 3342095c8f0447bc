#include "contacts/core/vcard_reader.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// How much of a file's start tells whether it is a vCard.
constexpr qsizetype kSniffWindow = 4096;

bool isFoldBlank(char c) {
    return c == ' ' || c == '\t';
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// "BEGIN:VCARD" and "END:VCARD", whatever the case and blanks around them.
bool isBoundary(QByteArrayView line, QByteArrayView keyword) {
    const QByteArray trimmed = line.trimmed().toByteArray();
    const qsizetype colon = trimmed.indexOf(':');
    if (colon < 0) return false;
    return equalsIgnoringCase(QByteArrayView(trimmed).first(colon).trimmed(), keyword) &&
           equalsIgnoringCase(QByteArrayView(trimmed).sliced(colon + 1).trimmed(), "VCARD");
}

// The line that starts at `from`, without its ending (CRLF, LF or a lone CR), and where the
// next one starts. Lines are looked at in place, never copied out as a whole list: a file of
// millions of short lines stays the size it is.
struct LineAt {
    QByteArrayView bytes;
    qsizetype next;
};

LineAt lineAt(QByteArrayView text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    qsizetype next = end;
    if (next < text.size()) {
        if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ++next;
        ++next;
    }
    return {text.sliced(from, end - from), next};
}

// One property: "item1.TEL;TYPE=CELL;CHARSET=UTF-8:+7 916 ..." split into its parts.
struct Property {
    QByteArray name;  // upper case, without the group ("item1.")
    std::vector<std::pair<QByteArray, QByteArray>> parameters;  // upper-case name, value
    QByteArray value;                                           // raw, still encoded

    // The values of the named parameter, in upper case.
    QByteArrayList parameter(QByteArrayView name) const {
        QByteArrayList result;
        for (const auto& [key, given] : parameters)
            if (key == name) result.append(given);
        return result;
    }
};

// Splits a parameter list at `separator`, outside double quotes.
QByteArrayList splitOutsideQuotes(QByteArrayView text, char separator) {
    QByteArrayList parts;
    QByteArray part;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part);
    return parts;
}

QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

std::optional<Property> parseProperty(const QByteArray& line) {
    // The value starts after the first colon outside a quoted parameter value.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0) return std::nullopt;
    Property property;
    property.value = line.mid(colon + 1);
    const QByteArrayList head = splitOutsideQuotes(QByteArrayView(line).first(colon), ';');
    property.name = head.front().trimmed().toUpper();
    if (const qsizetype dot = property.name.lastIndexOf('.'); dot >= 0)
        property.name = property.name.mid(dot + 1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray& parameter = head[i];
        const qsizetype equals = parameter.indexOf('=');
        QByteArray key, values;
        if (equals < 0) {
            // vCard 2.1's bare values: "TEL;CELL;VOICE", "FN;QUOTED-PRINTABLE".
            values = parameter.trimmed();
            const QByteArray upper = values.toUpper();
            key = upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "B" ||
                          upper == "8BIT" || upper == "7BIT"
                      ? QByteArray("ENCODING")
                      : QByteArray("TYPE");
        } else {
            key = parameter.left(equals).trimmed().toUpper();
            values = parameter.mid(equals + 1);
        }
        // "TYPE=CELL,VOICE" and TYPE="cell,voice" are two values.
        for (const QByteArray& value : unquoted(values).split(','))
            property.parameters.emplace_back(key, value.trimmed().toUpper());
    }
    return property;
}

bool isQuotedPrintable(const Property& property) {
    return property.parameter("ENCODING").contains("QUOTED-PRINTABLE");
}

// Whether a raw line is a quoted-printable property, whose "=" at the end is a soft break.
bool isQuotedPrintableLine(const QByteArray& line) {
    const std::optional<Property> property = parseProperty(line);
    return property && isQuotedPrintable(*property);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "=D0=98" as the bytes it stands for; an "=" that is no escape stays as written.
QByteArray decodeQuotedPrintable(const QByteArray& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            bytes.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

std::optional<TextEncoding> charsetEncoding(const QByteArray& charset) {
    if (charset == "UTF-8" || charset == "UTF8") return TextEncoding::Utf8;
    if (charset == "WINDOWS-1251" || charset == "CP1251" || charset == "CP-1251")
        return TextEncoding::Windows1251;
    if (charset == "KOI8-R" || charset == "KOI8R") return TextEncoding::Koi8R;
    if (charset == "IBM866" || charset == "CP866") return TextEncoding::Cp866;
    return std::nullopt;
}

// How the file's lines came: their bytes as written, or re-encoded from UTF-16 as UTF-8.
struct Source {
    TextEncoding encoding;
    bool fromUtf16 = false;
};

// The property's value as text, still escaped: decoded from quoted-printable or base64, then
// read value by value, since a phone's export may mix a 3.0 card in UTF-8 with a 2.1 card in
// Windows-1251: in its CHARSET; else as UTF-8 when its bytes are UTF-8 (what a 3.0 or 4.0
// card is written in); else in the file's encoding, which reads an old 3.0 card written in
// Windows-1251 without saying so better than replacement characters would.
QString valueText(const Property& property, const Source& source) {
    QByteArray bytes = property.value;
    const QByteArrayList encodings = property.parameter("ENCODING");
    const bool transferEncoded =
        !encodings.isEmpty() && encodings.front() != "8BIT" && encodings.front() != "7BIT";
    if (isQuotedPrintable(property)) {
        bytes = decodeQuotedPrintable(bytes);
    } else if (encodings.contains("BASE64") || encodings.contains("B")) {
        bytes = QByteArray::fromBase64(bytes.trimmed());
    }
    const QByteArrayList charsets = property.parameter("CHARSET");
    // 8-bit text of a UTF-16 file was read already: only encoded bytes need their CHARSET.
    if (!charsets.isEmpty() && (transferEncoded || !source.fromUtf16)) {
        if (const auto named = charsetEncoding(charsets.front())) return decodeText(bytes, *named);
    }
    if (source.fromUtf16 || isValidUtf8(bytes)) return decodeText(bytes, TextEncoding::Utf8);
    return decodeText(bytes, source.encoding);
}

// Splits a text value at unescaped `separator`s and undoes the escapes ("\,", "\;", "\n",
// "\\") in each part.
QStringList splitText(const QString& text, QChar separator) {
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            part.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else if (c == separator) {
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part);
    return parts;
}

QString unescaped(const QString& text) {
    return splitText(text, QChar()).join(QString());
}

// N's parts, "family;given;additional;prefix;suffix", as "given additional family"; a part
// may itself list several names separated by commas.
QString nameFromParts(const QString& text) {
    const QStringList parts = splitText(text, u';');
    QStringList words;
    for (qsizetype index : {1, 2, 0}) {
        if (index >= parts.size()) continue;
        for (const QString& name : splitText(parts[index], u',')) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty()) words.append(trimmed);
        }
    }
    return words.join(u' ');
}

// Google's own groups, which every one of its contacts carries.
bool isSystemGroup(const QString& group) {
    return group.startsWith(u'*') ||
           group.compare(QStringLiteral("myContacts"), Qt::CaseInsensitive) == 0 ||
           group.compare(QStringLiteral("starred"), Qt::CaseInsensitive) == 0;
}

// Builds one card's record from its properties.
class CardReader {
  public:
    CardReader(int line, const Source& source) : source_(source) { record_.line = line; }

    void add(const Property& property) {
        if (property.name == "FN") {
            fullName_ = unescaped(valueText(property, source_)).trimmed();
        } else if (property.name == "N") {
            partsName_ = nameFromParts(valueText(property, source_));
        } else if (property.name == "TEL") {
            QString number = unescaped(valueText(property, source_)).trimmed();
            // vCard 4.0 may write the number as a URI: "tel:+7-916-123-45-67".
            if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number = number.mid(4).trimmed();
            if (number.isEmpty()) return;
            const QByteArrayList types = property.parameter("TYPE");
            const bool mobile = types.contains("CELL") || types.contains("MOBILE");
            (mobile ? mobiles_ : others_).append(number);
        } else if (property.name == "CATEGORIES") {
            for (const QString& category : splitText(valueText(property, source_), u',')) {
                const QString group = category.trimmed();
                if (!group.isEmpty() && !isSystemGroup(group) && !record_.groups.contains(group))
                    record_.groups.append(group);
            }
        }
    }

    // The record, or nothing when the card names no one and gives no number.
    std::optional<ImportRecord> finish() {
        record_.name = fullName_.isEmpty() ? partsName_ : fullName_;
        record_.phones = preferredPhones(mobiles_, others_);
        if (record_.name.isEmpty() && record_.phones.isEmpty()) return std::nullopt;
        return record_;
    }

  private:
    Source source_;
    ImportRecord record_;
    QString fullName_, partsName_;
    QStringList mobiles_, others_;
};

}  // namespace

bool looksLikeVCard(QByteArrayView bytes) {
    const QByteArrayView start = bytes.first(std::min(bytes.size(), kSniffWindow));
    const QString text = decodeText(start, detectEncoding(start));
    // Blank lines aside, the first line opens a card.
    return text.trimmed().startsWith(QStringLiteral("BEGIN:VCARD"), Qt::CaseInsensitive);
}

std::vector<ImportRecord> readVCards(QByteArrayView bytes, TextEncoding encoding) {
    Source source{encoding};
    QByteArray text;
    if (isUtf16(encoding)) {
        text = decodeText(bytes, encoding).toUtf8();
        source = {TextEncoding::Utf8, true};
    } else {
        text = bytes.toByteArray();
        // A UTF-8 mark before "BEGIN:VCARD", whatever encoding the user chose.
        if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    }
    std::vector<ImportRecord> records;
    std::optional<CardReader> card;
    auto finishCard = [&] {
        if (!card) return;
        if (auto record = card->finish()) records.push_back(std::move(*record));
        card.reset();
    };

    qsizetype pos = 0;
    int nextNumber = 1;
    while (pos < text.size()) {
        const int number = nextNumber++;
        LineAt first = lineAt(text, pos);
        pos = first.next;
        QByteArray line = first.bytes.toByteArray();
        // Whether the line is a quoted-printable property, asked once its parameters are
        // whole (they end at the first colon), not again for every soft break.
        std::optional<bool> quotedPrintable;
        // Joins what belongs to this line: after a quoted-printable soft break the next line
        // as it is, after a fold the next line without its first blank.
        while (pos < text.size()) {
            const LineAt next = lineAt(text, pos);
            bool softBreak = false;
            if (line.endsWith('=') && !isBoundary(next.bytes, "END") &&
                !isBoundary(next.bytes, "BEGIN")) {
                if (!quotedPrintable && line.contains(':'))
                    quotedPrintable = isQuotedPrintableLine(line);
                softBreak = quotedPrintable.value_or(false);
            }
            if (softBreak) {
                line.chop(1);
                line += next.bytes;
            } else if (!next.bytes.isEmpty() && isFoldBlank(next.bytes[0])) {
                line += next.bytes.sliced(1);
            } else {
                break;
            }
            pos = next.next;
            ++nextNumber;
        }

        if (isBoundary(line, "BEGIN")) {
            finishCard();  // a card left without END ends where the next begins
            card.emplace(number, source);
        } else if (isBoundary(line, "END")) {
            finishCard();
        } else if (card) {
            if (const auto property = parseProperty(line)) card->add(*property);
        }
    }
    finishCard();  // a card without END runs to the end of the file
    return records;
}

}  // namespace pelikon
