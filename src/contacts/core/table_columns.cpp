#include "contacts/core/table_columns.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// Google Contacts puts several values of one kind into one cell with this between them.
const QString kValueSeparator = QStringLiteral(" ::: ");

// A cell's value: trimmed, without the apostrophe that keeps a spreadsheet from taking it for
// a formula (the export writes "'+79161234567").
QString cellValue(const QString& cell) {
    QString value = cell.trimmed();
    if (value.size() > 1 && value[0] == u'\'' && QStringView(u"=+-@").contains(value[1]))
        value.remove(0, 1);
    return value;
}

QString cellAt(const TableRow& row, int column) {
    if (column < 0 || column >= row.cells.size()) return {};
    return cellValue(row.cells[column]);
}

// Whether a value is a phone number, well formed or not: digits in a number's dressing.
bool readsAsNumber(const QString& value) {
    const PhoneProblem problem = normalisePhone(value).problem;
    return problem != PhoneProblem::Empty && problem != PhoneProblem::Letters;
}

// The values of a cell that may hold several, trimmed, the empty ones left out, appended.
void appendValues(const QString& cell, QStringList& values) {
    if (!cell.contains(kValueSeparator)) {  // the usual cell: one value, nothing to split
        const QString value = cellValue(cell);
        if (!value.isEmpty()) values.append(value);
        return;
    }
    for (const QString& part : cell.split(kValueSeparator)) {
        const QString value = cellValue(part);
        if (!value.isEmpty()) values.append(value);
    }
}

// Outlook's categories: "Клиенты;VIP" or "Клиенты, VIP", each trimmed, blanks left out.
void appendGroupList(const QString& cell, QStringList& groups) {
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    for (const QString& part : cell.split(separators)) {
        const QString group = cellValue(part);
        if (!group.isEmpty()) groups.append(group);
    }
}

// A header's words in lower case, "ё" read as "е": "Phone 1 - Value" gives phone, 1, value.
QStringList labelWords(const QString& label) {
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString lower = label.toLower();
    lower.replace(u'ё', u'е');
    return lower.split(notWord, Qt::SkipEmptyParts);
}

// The label's words run together: "Ф. И. О." and "ФИО" both give "фио".
QString labelKey(const QString& label) {
    return labelWords(label).join(QString());
}

bool keyIn(const QString& key, std::initializer_list<const char16_t*> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const char16_t* k) { return key == QStringView(k); });
}

bool anyWordIn(const QStringList& words, std::initializer_list<const char16_t*> keys) {
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& word) { return keyIn(word, keys); });
}

bool isFullNameLabel(const QString& key) {
    return keyIn(key,
                 {u"фио", u"имяфамилия", u"фамилияимя", u"фамилияимяотчество", u"полноеимя",
                  u"имяконтакта", u"контакт", u"наименование", u"наименованиеконтакта", u"абонент",
                  u"получатель", u"name", u"fullname", u"displayname", u"contactname"});
}
bool isGivenNameLabel(const QString& key) {
    return keyIn(key, {u"имя", u"givenname", u"firstname"});
}
bool isMiddleNameLabel(const QString& key) {
    return keyIn(key, {u"отчество", u"additionalname", u"middlename"});
}
bool isFamilyNameLabel(const QString& key) {
    return keyIn(key, {u"фамилия", u"familyname", u"lastname", u"surname"});
}
// Outlook's column, whose cell lists several categories.
bool isCategoriesLabel(const QString& key) {
    return keyIn(key, {u"категория", u"категории", u"category", u"categories"});
}
bool isGroupLabel(const QString& key) {
    return keyIn(key,
                 {u"группа", u"группы", u"категория", u"категории", u"метки", u"ярлыки", u"group",
                  u"groups", u"groupmembership", u"category", u"categories", u"labels"});
}

const std::initializer_list<const char16_t*> kMobileWords = {
    u"мобильный", u"мобильного", u"мобильные", u"моб",       u"сотовый",
    u"сотового",  u"mobile",     u"cell",      u"cellphone", u"mobilephone"};

// A phone column's header; the type or label column of a Google phone is not one.
bool isPhoneLabel(const QStringList& words) {
    if (anyWordIn(words, {u"факс", u"fax", u"пейджер", u"pager", u"type", u"label", u"тип"}))
        return false;
    return anyWordIn(words, {u"телефон", u"телефона", u"телефоны", u"тел", u"phone", u"telephone",
                             u"tel"}) ||
           anyWordIn(words, kMobileWords);
}

// A Google phone's type cell, "Mobile" or "* Mobile" (the starred one is the main number).
bool isMobileType(const QString& cell) {
    QString type = cellValue(cell);
    while (type.startsWith(u'*')) type = type.mid(1).trimmed();
    return keyIn(labelKey(type), kMobileWords);
}

// The Google "Phone N - Type" (or "- Label") column that goes with "Phone N - Value", or -1.
int googleTypeColumn(const TableRow& header, const QStringList& valueWords) {
    if (valueWords.size() != 3 || valueWords[0] != u"phone" || valueWords[2] != u"value") return -1;
    for (int c = 0; c < header.cells.size(); ++c) {
        const QStringList words = labelWords(header.cells[c]);
        if (words.size() == 3 && words[0] == u"phone" && words[1] == valueWords[1] &&
            (words[2] == u"type" || words[2] == u"label"))
            return c;
    }
    return -1;
}

bool contains(const std::vector<int>& columns, int column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The columns the header names, phones mobile first; nothing where it names nothing.
TableColumns namedColumns(const Table& table) {
    const TableRow& header = table.rows.front();
    TableColumns columns;
    columns.header = true;
    int fullName = -1, given = -1, middle = -1, family = -1;
    std::vector<std::pair<int, int>> phones;  // column, how mobile it is
    for (int c = 0; c < header.cells.size(); ++c) {
        const QStringList words = labelWords(header.cells[c]);
        const QString key = words.join(QString());
        if (key.isEmpty()) continue;
        if (isFullNameLabel(key)) {
            if (fullName < 0) fullName = c;
        } else if (isGivenNameLabel(key)) {
            if (given < 0) given = c;
        } else if (isMiddleNameLabel(key)) {
            if (middle < 0) middle = c;
        } else if (isFamilyNameLabel(key)) {
            if (family < 0) family = c;
        } else if (isGroupLabel(key)) {
            if (columns.groupColumn < 0) {
                columns.groupColumn = c;
                columns.groupLists = isCategoriesLabel(key);
            }
        } else if (isPhoneLabel(words)) {
            int mobile = 0;
            if (anyWordIn(words, kMobileWords)) {
                mobile = INT_MAX;
                columns.mobileColumns.push_back(c);
            } else if (const int type = googleTypeColumn(header, words); type >= 0) {
                columns.phoneTypeColumns.emplace_back(c, type);
                // The column most often typed Mobile is offered first in the picker.
                for (std::size_t r = 1; r < table.rows.size(); ++r)
                    if (isMobileType(cellAt(table.rows[r], type))) ++mobile;
            }
            phones.emplace_back(c, mobile);
        }
    }
    // A full name stands alone; else the parts, given names before the family name.
    if (fullName >= 0) {
        columns.nameColumns = {fullName};
    } else {
        for (int part : {given, middle, family})
            if (part >= 0) columns.nameColumns.push_back(part);
    }
    std::stable_sort(phones.begin(), phones.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& phone : phones) columns.phoneColumns.push_back(phone.first);
    return columns;
}

}  // namespace

// Whether a header cell names a column the import knows.
bool namesAColumn(const QString& cell) {
    const QStringList words = labelWords(cell);
    const QString key = words.join(QString());
    return !key.isEmpty() &&
           (isFullNameLabel(key) || isGivenNameLabel(key) || isMiddleNameLabel(key) ||
            isFamilyNameLabel(key) || isGroupLabel(key) || isPhoneLabel(words));
}

bool looksLikeHeader(const TableRow& row) {
    const bool usableNumber =
        std::any_of(row.cells.begin(), row.cells.end(),
                    [](const QString& cell) { return normalisePhone(cellValue(cell)).ok(); });
    return !usableNumber && std::any_of(row.cells.begin(), row.cells.end(), namesAColumn);
}

TableColumns guessColumns(const Table& table, std::optional<bool> header) {
    if (table.rows.empty()) return {};
    TableColumns columns;
    if (header.value_or(looksLikeHeader(table.rows.front()))) columns = namedColumns(table);
    const std::size_t first = columns.header ? 1 : 0;

    int width = 0;
    for (const TableRow& row : table.rows) width = std::max<int>(width, row.cells.size());
    auto taken = [&](int c) {
        return contains(columns.nameColumns, c) || contains(columns.phoneColumns, c) ||
               c == columns.groupColumn;
    };

    if (columns.phoneColumns.empty()) {
        // The column that most often holds a number: numbers fit for the book count first,
        // so a column of row numbers loses to the phones; the first of equals.
        int best = -1;
        std::pair<int, int> bestCounts{0, 0};  // good numbers, numbers at all
        for (int c = 0; c < width; ++c) {
            if (taken(c)) continue;
            std::pair<int, int> counts{0, 0};
            for (std::size_t r = first; r < table.rows.size(); ++r) {
                const QString value = cellAt(table.rows[r], c);
                if (normalisePhone(value).ok()) ++counts.first;
                if (readsAsNumber(value)) ++counts.second;
            }
            if (counts.second > 0 && counts > bestCounts) {
                best = c;
                bestCounts = counts;
            }
        }
        if (best >= 0) columns.phoneColumns.push_back(best);
    }
    if (columns.nameColumns.empty()) {
        // The first other column where some cell holds text that is not a number.
        for (int c = 0; c < width && columns.nameColumns.empty(); ++c) {
            if (taken(c)) continue;
            for (std::size_t r = first; r < table.rows.size(); ++r) {
                const QString value = cellAt(table.rows[r], c);
                if (!value.isEmpty() && !readsAsNumber(value)) {
                    columns.nameColumns.push_back(c);
                    break;
                }
            }
        }
    }
    return columns;
}

bool tableRecord(const TableRow& row, const TableColumns& columns, ImportRecord& record) {
    const bool blank = std::all_of(row.cells.begin(), row.cells.end(),
                                   [](const QString& cell) { return cellValue(cell).isEmpty(); });
    if (blank) return false;

    record = {};
    record.line = row.line;
    for (int c : columns.nameColumns) {
        const QString part = cellAt(row, c);
        if (part.isEmpty()) continue;
        if (record.name.isEmpty())
            record.name = part;
        else
            record.name += u' ' + part;
    }
    // Each person's own numbers decide which is the mobile: a Google file may type Phone 1
    // Mobile in one row and Phone 2 in the next.
    QStringList marked, others;
    for (int c : columns.phoneColumns) {
        if (c < 0 || c >= row.cells.size()) continue;
        bool mobile = contains(columns.mobileColumns, c);
        for (const auto& [phone, type] : columns.phoneTypeColumns)
            if (phone == c && !mobile) mobile = isMobileType(cellAt(row, type));
        appendValues(row.cells[c], mobile ? marked : others);
    }
    record.phones = preferredPhones(std::move(marked), others);
    if (columns.groupColumn >= 0 && columns.groupColumn < row.cells.size()) {
        if (columns.groupLists)
            appendGroupList(row.cells[columns.groupColumn], record.groups);
        else
            appendValues(row.cells[columns.groupColumn], record.groups);
        // "* myContacts", "* starred": the service's own groups; each group once.
        record.groups.removeIf([](const QString& group) { return group.startsWith(u'*'); });
        record.groups.removeDuplicates();
    }
    return true;
}

int phoneColumnOf(const TableRow& row, const TableColumns& columns, const QString& digits) {
    for (int c : columns.phoneColumns) {
        if (c < 0 || c >= row.cells.size()) continue;
        QStringList values;
        appendValues(row.cells[c], values);
        for (const QString& value : values)
            if (normalisePhone(value).digits == digits) return c;
    }
    return -1;
}

std::vector<ImportRecord> tableRecords(const Table& table, const TableColumns& columns) {
    std::vector<ImportRecord> records;
    records.reserve(table.rows.size());
    const std::size_t first = columns.header && !table.rows.empty() ? 1 : 0;
    ImportRecord record;
    for (std::size_t r = first; r < table.rows.size(); ++r)
        if (tableRecord(table.rows[r], columns, record)) records.push_back(std::move(record));
    return records;
}

}  // namespace pelikon
