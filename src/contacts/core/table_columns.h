#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "contacts/core/import_record.h"
#include "contacts/core/table_reader.h"

namespace pelikon {

// Which columns of a table hold what. Column numbers are 0-based.
struct TableColumns {
    bool header = false;            // the first row names the columns and is not a person
    std::vector<int> nameColumns;   // joined with a space, in this order
    std::vector<int> phoneColumns;  // the likeliest mobile first
    int groupColumn = -1;           // -1: the file names no groups
    // A cell of the group column and of a phone column may hold several values separated by
    // " ::: " (Google Contacts); starred groups ("* myContacts") are the service's own, not
    // the user's. Outlook's categories column lists them with ";" (or "," in some locales).
    bool groupLists = false;
    // Phone columns whose numbers are mobile by the header ("Мобильный", or the one the user
    // picked), and Google's phone columns with the column that types them row by row ("Phone 1
    // - Value", "Phone 1 - Type"): each person's numbers are ordered by these, mobile first.
    std::vector<int> mobileColumns;
    std::vector<std::pair<int, int>> phoneTypeColumns;  // phone column, its type column
    friend bool operator==(const TableColumns&, const TableColumns&) = default;
};

// The first row is a header when some cell names a known column (a name, phone or group
// column) and no cell holds a usable phone number: a first row of data, whatever it holds,
// stays a person.
bool looksLikeHeader(const TableRow& row);

// The columns as the header names them (ФИО, Имя, Фамилия, Name, Given Name, Family Name,
// First Name, Last Name...; Телефон, Мобильный, Mobile, Phone 1 - Value...; Группа, Категории,
// Categories, Group Membership), "Phone N - Type" telling which Google phone is Mobile. Without a
// header, or a header that names no phone: the column whose cells most often hold a number is
// the phone, the first other column with text is the name; the user may correct both.
// `header`, when given, says whether the first row is a header instead of the guess.
TableColumns guessColumns(const Table& table, std::optional<bool> header = std::nullopt);

// The person of one row (not the header) by those columns into `record`; false, and `record`
// untouched, for a row with no text in any cell.
bool tableRecord(const TableRow& row, const TableColumns& columns, ImportRecord& record);

// The phone column whose cell in `row` holds the number `digits` (the book's digits), or -1:
// which of several phone columns a person's number came from.
int phoneColumnOf(const TableRow& row, const TableColumns& columns, const QString& digits);

// The table's people by those columns, one record per row after the header. Rows with no
// text in any cell are left out.
std::vector<ImportRecord> tableRecords(const Table& table, const TableColumns& columns);

}  // namespace pelikon
