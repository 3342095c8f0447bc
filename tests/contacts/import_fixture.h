#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <ostream>

#include "contacts/core/import_record.h"
#include "contacts/core/table_columns.h"
#include "support/qt_printers.h"

namespace pelikon {

// Values the readers' tests build their cases from: lists and people written as UTF-8
// literals, and text as UTF-16 bytes.
inline QStringList list(std::initializer_list<const char*> utf8) {
    QStringList result;
    for (const char* item : utf8) result.append(QString::fromUtf8(item));
    return result;
}

inline ImportRecord person(int line, const char* name, std::initializer_list<const char*> phones,
                           std::initializer_list<const char*> groups = {}) {
    return {line, QString::fromUtf8(name), list(phones), list(groups)};
}

// `text` as UTF-16 bytes in either order, without a byte order mark.
inline QByteArray utf16(const QString& text, bool littleEndian = true) {
    QByteArray bytes;
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// Readable imported people and column choices in GoogleTest's failure messages.
inline void PrintTo(const ImportRecord& record, std::ostream* out) {
    *out << "line " << record.line << ' ';
    PrintTo(record.name, out);
    *out << ' ';
    PrintTo(record.phones, out);
    *out << ' ';
    PrintTo(record.groups, out);
}

inline void PrintTo(const TableColumns& columns, std::ostream* out) {
    auto list = [out](const std::vector<int>& numbers) {
        *out << '{';
        for (std::size_t i = 0; i < numbers.size(); ++i) *out << (i ? ", " : "") << numbers[i];
        *out << '}';
    };
    *out << "header " << columns.header << ", names ";
    list(columns.nameColumns);
    *out << ", phones ";
    list(columns.phoneColumns);
    *out << ", group " << columns.groupColumn;
}

}  // namespace pelikon
