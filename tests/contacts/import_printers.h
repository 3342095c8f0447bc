/*
 * Prints ImportRecord and TableColumns as readable text when a GoogleTest comparison fails.
 * GoogleTest finds PrintTo by the argument's namespace, so both overloads must stay in pelikon.
 */
#pragma once

#include <ostream>

#include "contacts/core/import_record.h"
#include "contacts/core/table_columns.h"
#include "support/qt_printers.h"

namespace pelikon {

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
        // The comma precedes each number but the first: 1 and 2 print as {1, 2}, no columns as {}.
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
