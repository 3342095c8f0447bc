#pragma once

#include <QString>
#include <vector>

#include "contacts/core/import_record.h"
#include "contacts/core/table_reader.h"

namespace pelikon {

// Which columns of a table hold what. Column numbers are 0-based.
struct TableColumns {
    bool header = false;            // the first row names the columns and is not a person
    std::vector<int> nameColumns;   // joined with a space, in this order
    std::vector<int> phoneColumns;  // the preferred (mobile) first
    int groupColumn = -1;           // -1: the file names no groups
    // A cell of the group column and of a phone column may hold several values separated by
    // " ::: " (Google Contacts); starred groups ("* myContacts") are the service's own, not
    // the user's.
    friend bool operator==(const TableColumns&, const TableColumns&) = default;
};

// The first row is a header when none of its non-empty cells reads as a number.
bool looksLikeHeader(const TableRow& row);

// The columns as the header names them (ФИО, Имя, Фамилия, Name, Given Name, Family Name,
// First Name, Last Name...; Телефон, Мобильный, Mobile, Phone 1 - Value...; Группа, Категории,
// Categories, Group Membership), "Phone N - Type" telling which Google phone is Mobile. Without a
// header, or a header that names no phone: the column whose cells most often hold a number is
// the phone, the first other column with text is the name; the user may correct both.
TableColumns guessColumns(const Table& table);

// The person of one row (not the header) by those columns into `record`; false, and `record`
// untouched, for a row with no text in any cell.
bool tableRecord(const TableRow& row, const TableColumns& columns, ImportRecord& record);

// The table's people by those columns, one record per row after the header. Rows with no
// text in any cell are left out.
std::vector<ImportRecord> tableRecords(const Table& table, const TableColumns& columns);

}  // namespace pelikon
