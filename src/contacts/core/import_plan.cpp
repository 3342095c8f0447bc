#include "contacts/core/import_plan.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <type_traits>

#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// A group the rows go to: an existing one by id, or one the import creates, by name.
struct GroupKey {
    int id = 0;
    QString name;
};

class Groups {
  public:
    Groups(const std::vector<ContactRow>& book, const ImportTarget& target) {
        QHash<int, QString> names;
        for (const ContactRow& row : book) {
            if (row.kod != 0) continue;
            names.insert(row.id, row.name);
            // Two groups may share a name: the first one in the book takes the file's rows.
            if (!byName_.contains(row.name)) byName_.insert(row.name, row.id);
        }
        for (const ContactRow& row : book)
            if (row.kod != 0 && !row.tel.isEmpty()) numbers_[row.kod].insert(key(row.tel), 0);
        if (target.groupId != 0 && names.contains(target.groupId))
            target_ = {target.groupId, names.value(target.groupId)};
        else
            target_ = byName(target.newGroup);
    }

    const GroupKey& target() const { return target_; }

    GroupKey byName(const QString& name) const {
        const auto found = byName_.constFind(name);
        if (found != byName_.constEnd()) return {*found, name};
        return {0, name};
    }

    // Where the group already has the number: -1 nowhere (it is added now, from `line`), 0 in
    // the book, else the file line that brought it.
    int holds(const GroupKey& group, qint64 number, int line) {
        Numbers& numbers = group.id != 0 ? numbers_[group.id] : planned_[group.name];
        const auto found = numbers.constFind(number);
        if (found != numbers.constEnd()) return *found;
        numbers.insert(number, line);
        return -1;
    }

  private:
    QHash<QString, int> byName_;
    // A number as a key: the book's numbers are digits, compared as digits (a hand-made book
    // may hold anything; what is not a number of 18 digits at most keeps its text's hash).
    static qint64 key(const QString& tel) {
        bool number = false;
        const qint64 value = tel.toLongLong(&number);
        return number && value >= 0 ? value : -qint64(qHash(tel)) - 1;
    }
    using Numbers = QHash<qint64, int>;  // number, the line that brought it (0: the book)

    QHash<int, Numbers> numbers_;
    QHash<QString, Numbers> planned_;  // the groups the import creates
    GroupKey target_;
};

// The groups of the file, trimmed, each once, cut to what the book keeps.
QStringList fileGroups(const ImportRecord& record) {
    // The usual case, one clean name, stays shared with the record.
    if (record.groups.size() == 1 && record.groups.front().size() <= kContactNameLength &&
        !record.groups.front().isEmpty() && !record.groups.front().front().isSpace() &&
        !record.groups.front().back().isSpace())
        return record.groups;
    QStringList groups;
    for (const QString& written : record.groups) {
        const QString name = written.trimmed().left(kContactNameLength);
        if (!name.isEmpty() && !groups.contains(name)) groups.append(name);
    }
    return groups;
}

// A name as the tree shows it: on one line, without blanks around it. Spaces inside stay as
// written, so a name exported and imported again is the same name.
QString oneLine(const QString& name) {
    const auto breaks = [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; };
    // Most names have nothing to change: they stay shared with the record, not copied.
    if (std::none_of(name.begin(), name.end(), breaks)) return name.trimmed();
    QString line = name;
    std::replace_if(line.begin(), line.end(), breaks, u' ');
    return line.trimmed();
}

}  // namespace

ImportTarget importTargetNamed(const std::vector<ContactRow>& book, const QString& name,
                               bool fileGroups) {
    ImportTarget target;
    target.newGroup = name.left(kContactNameLength);
    target.fileGroups = fileGroups;
    const auto group = std::find_if(book.begin(), book.end(), [&](const ContactRow& row) {
        return row.kod == 0 && row.name == target.newGroup;
    });
    if (group != book.end()) target.groupId = group->id;
    return target;
}

QString PlannedRow::tel() const {
    // The book's numbers are all of one length: a leading zero comes back as written.
    return number < 0 ? QString()
                      : QString::number(number).rightJustified(kPhoneDigits, QLatin1Char('0'));
}

QString PlannedRow::reason() const {
    switch (verdict) {
        case RowVerdict::New:
            return {};
        case RowVerdict::Duplicate:
            return seenOnLine == 0 ? QStringLiteral("номер уже есть в группе «%1»").arg(group)
                                   : QStringLiteral("тот же номер в строке %1").arg(seenOnLine);
        case RowVerdict::Skipped:
            return problem != PhoneProblem::None
                       ? phoneProblemText(problem)
                       : QStringLiteral("имя длиннее %1 знаков").arg(kContactNameLength);
    }
    return {};
}

QString displayedPhone(const QString& digits) {
    return digits.isEmpty() ? QString() : u'+' + digits;
}

namespace {

// Plans every record; records the caller hands over (not const) are emptied once planned.
template <typename Records>
ImportPlan planRecords(Records& records, const ImportTarget& target,
                       const std::vector<ContactRow>& book) {
    Groups groups(book, target);
    ImportPlan plan;
    plan.rows.reserve(records.size());
    QSet<QString> created;
    for (auto& record : records) {
        PlannedRow row;
        row.line = record.line;
        row.name = oneLine(record.name);

        PhoneNumber number{{}, PhoneProblem::Empty};
        for (const QString& phone : record.phones) {
            const PhoneNumber candidate = normalisePhone(phone);
            if (candidate.ok()) {
                number = candidate;
                break;
            }
            // The first written number's problem explains the row when none is usable.
            if (number.problem == PhoneProblem::Empty) number = candidate;
        }
        if (number.ok()) row.number = number.digits.toLongLong();
        if (row.name.isEmpty()) row.name = displayedPhone(number.digits);
        if constexpr (!std::is_const_v<Records>) {
            // The name lives on in the row; the numbers are read.
            record.name = QString();
            record.phones = QStringList();
        }

        QVarLengthArray<GroupKey, 2> into;
        if (target.fileGroups)
            for (const QString& name : fileGroups(record)) into.push_back(groups.byName(name));
        if (into.empty()) into.push_back(groups.target());

        // A person who cannot be stored is one skipped row, whatever groups the file names.
        const bool skipped = !number.ok() || row.name.size() > kContactNameLength;
        row.problem = number.problem;
        if (skipped) into.resize(1);

        for (const GroupKey& group : into) {
            PlannedRow placed = row;
            placed.group = group.name;
            placed.groupId = group.id;
            if (skipped) {
                placed.verdict = RowVerdict::Skipped;
                ++plan.skippedCount;
            } else if (const int seen = groups.holds(group, placed.number, row.line); seen >= 0) {
                placed.verdict = RowVerdict::Duplicate;
                placed.seenOnLine = seen;
                ++plan.duplicateCount;
            } else {
                placed.verdict = RowVerdict::New;
                ++plan.newCount;
                if (group.id == 0 && !created.contains(group.name)) {
                    created.insert(group.name);
                    plan.newGroups.append(group.name);
                }
            }
            plan.rows.push_back(std::move(placed));
        }
    }
    return plan;
}

}  // namespace

ImportPlan planImport(const std::vector<ImportRecord>& records, const ImportTarget& target,
                      const std::vector<ContactRow>& book) {
    return planRecords(records, target, book);
}

ImportPlan planImport(std::vector<ImportRecord>&& records, const ImportTarget& target,
                      const std::vector<ContactRow>& book) {
    ImportPlan plan = planRecords(records, target, book);
    records = {};
    return plan;
}

}  // namespace pelikon
