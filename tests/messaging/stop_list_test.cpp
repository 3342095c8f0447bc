// The stop list: kept in a real book, and obeyed by every send. Here the store, the rule that
// leaves its numbers out, and the outbox, which looks at the list when a message goes.
#include "contacts/core/stop_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "contacts/core/import_source.h"
#include "messaging/core/recipients.h"
#include "messaging/outbox_fixture.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

const QString kAnna = QStringLiteral("79161112233");
const QString kBoris = QStringLiteral("79031112233");
const QDateTime kMorning(QDate(2026, 12, 17), QTime(9, 0), QTimeZone::utc());

class StopListTest : public test::OutboxTest {
  protected:
    StopList list() { return StopList(book.file()); }
    std::vector<std::string> sentNumbers() const {
        std::vector<std::string> numbers;
        for (const auto& request : gateway.requests())
            numbers.push_back(request.param("tel").value_or("") + " x" +
                              request.param("smsCount").value_or(""));
        return numbers;
    }
};

TEST_F(StopListTest, KeepsEachNumberOnceWithItsDateAndNote) {
    EXPECT_TRUE(list().add(kBoris, QStringLiteral("просил не писать"), kMorning));
    EXPECT_FALSE(list().add(kBoris, QStringLiteral("жалоба"), kMorning.addDays(1)))
        << "a number already there says so and keeps its note";
    EXPECT_EQ(list().addAll({kAnna, kBoris, kAnna}, QStringLiteral("из файла"), kMorning), 1);
    const std::vector<StopEntry> entries = list().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, kBoris);
    EXPECT_EQ(entries[0].note, QStringLiteral("просил не писать"));
    EXPECT_EQ(entries[0].added, kMorning);
    EXPECT_EQ(entries[1].note, QStringLiteral("из файла"));
    EXPECT_EQ(list().numbers(), (QSet<QString>{kAnna, kBoris}));
    EXPECT_TRUE(list().remove(kAnna));
    EXPECT_FALSE(list().remove(kAnna));
    EXPECT_EQ(list().numbers(), QSet<QString>{kBoris});
}

// The list is kept between sends and read again once the book changed: a number stopped by
// another program (another connection) or here is obeyed at the next send, and another book
// never lends its list.
TEST_F(StopListTest, ANumberStoppedAnywhereIsObeyedAtTheNextRead) {
    EXPECT_TRUE(list().numbers().isEmpty());
    ContactBook other;
    other.open(path);
    ASSERT_TRUE(StopList(other.file()).add(kAnna, {}, kMorning));
    EXPECT_EQ(list().numbers(), QSet<QString>{kAnna});
    ASSERT_TRUE(list().add(kBoris, {}, kMorning));
    EXPECT_EQ(list().numbers(), (QSet<QString>{kAnna, kBoris}));
    ASSERT_TRUE(StopList(other.file()).remove(kAnna));
    EXPECT_EQ(list().numbers(), QSet<QString>{kBoris});
    ContactBook elsewhere;
    elsewhere.open(dir.filePath(QStringLiteral("other.lst")));
    EXPECT_TRUE(StopList(elsewhere.file()).numbers().isEmpty());
    EXPECT_EQ(list().numbers(), QSet<QString>{kBoris});
}

TEST_F(StopListTest, LeavesStoppedNumbersOutAndCountsThemInWords) {
    Recipients two = test::twoClients();
    const QString caption = two.caption;
    // The group's numbers as the book keeps them, the stop list in the book's form.
    EXPECT_EQ(leaveOutStopped(two, {}), 0);
    EXPECT_EQ(leaveOutStopped(two, {kBoris}), 1);
    EXPECT_EQ(two.numbers, kAnna + u',');
    EXPECT_EQ(two.count, 1);
    EXPECT_EQ(two.people.size(), 1u);
    EXPECT_EQ(two.stopped, 1);
    EXPECT_EQ(two.caption, caption) << "the history keeps the designed caption";

    const std::pair<int, const char*> words[] = {
        {1, "1 номер из стоп-листа пропущен"},    {3, "3 номера из стоп-листа пропущены"},
        {5, "5 номеров из стоп-листа пропущены"}, {11, "11 номеров из стоп-листа пропущены"},
        {21, "21 номер из стоп-листа пропущен"},  {112, "112 номеров из стоп-листа пропущены"},
    };
    for (const auto& [count, text] : words) EXPECT_EQ(stoppedText(count), QString::fromUtf8(text));
    EXPECT_EQ(stoppedText(0), QString());
}

// Checked when the message goes: a number stopped after it was written is left out all the
// same, the count follows, and a message with nobody left waits for the user with the reason.
TEST_F(StopListTest, TheOutboxLooksAtTheListWhenAMessageGoes) {
    struct Case {
        const char* what;
        QString typed;
        QStringList stopped;
        std::vector<std::string> sent;
        OutboxState state;
        std::size_t historyRows;
    };
    const Case cases[] = {
        {"none stopped",
         QStringLiteral("Скидки"),
         {},
         {"79161112233,79031112233, x2"},
         OutboxState::Sent,
         1},
        {"one stopped",
         QStringLiteral("Скидки"),
         {kBoris},
         {"79161112233, x1"},
         OutboxState::Sent,
         1},
        {"all stopped", QStringLiteral("Скидки"), {kAnna, kBoris}, {}, OutboxState::Refused, 0},
        {"personal, one stopped",
         QStringLiteral("{имя}, скидки"),
         {kAnna},
         {"79031112233, x1"},
         OutboxState::Sent,
         1},
        {"personal, all stopped",
         QStringLiteral("{имя}, скидки"),
         {kAnna, kBoris},
         {},
         OutboxState::Refused,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const StopEntry& entry : list().entries()) list().remove(entry.number);
        gateway.clearRecord();
        const std::size_t rowsBefore = historyRows();
        const int id = schedule(c.typed, tenTomorrow);
        list().addAll(c.stopped, {}, kMorning);

        now = tenTomorrow.addSecs(30);
        auto sender = runner();
        QSignalSpy finished(sender.get(), &OutboxRunner::finished);
        sender->check();
        EXPECT_EQ(sentNumbers(), c.sent);
        const OutboxEntry entry = stored(id);
        EXPECT_EQ(entry.state, c.state);
        EXPECT_EQ(historyRows() - rowsBefore, c.historyRows);
        ASSERT_EQ(finished.size(), 1);
        const SendOutcome outcome = finished[0][1].value<SendOutcome>();
        if (c.state == OutboxState::Refused) {
            EXPECT_EQ(outcome.kind, SendOutcome::AllStopped);
            EXPECT_EQ(entry.reason, allStoppedText());
            Outbox(book).cancel(id);
        }
    }
}

TEST_F(StopListTest, AFileOfNumbersIsJudgedNumberByNumber) {
    list().add(kBoris, {}, kMorning);
    const ImportSource source = readImportSource(
        QByteArrayLiteral("+7 916 111-22-33\n8 (903) 111-22-33\n9161112233\n12345\n"),
        QStringLiteral("numbers.txt"));
    ASSERT_EQ(source.problem, QString());
    QStringList verdicts;
    for (const StopImportRow& row : planStopImport(source, list().numbers()))
        verdicts << QString::number(row.line) + u' ' + row.verdict;
    EXPECT_EQ(verdicts,
              (QStringList{QStringLiteral("1 новый"), QStringLiteral("2 уже в стоп-листе"),
                           QStringLiteral("3 повтор в файле"),
                           QStringLiteral("4 слишком короткий номер")}));
}

}  // namespace
}  // namespace pelikon
