// Quiet hours: which moments they hold on the user's clock, across midnight and the nights the
// clocks change, and the outbox's sender putting a mailing off until they end.
#include "messaging/core/quiet_hours.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "base/settings_store.h"
#include "base/settings_table.h"
#include "messaging/outbox_fixture.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::kBerlin;

const Clock kBerlinClock{[] { return QDateTime::currentDateTimeUtc(); }, kBerlin};

QDateTime berlin(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

TEST(QuietHours, HoldFromTheirStartUpToTheirEnd) {
    struct Case {
        QTime from, until, at;
        bool held;
    };
    const Case cases[] = {
        // Across midnight, the usual setting.
        {QTime(21, 0), QTime(9, 0), QTime(20, 59), false},
        {QTime(21, 0), QTime(9, 0), QTime(21, 0), true},
        {QTime(21, 0), QTime(9, 0), QTime(0, 0), true},
        {QTime(21, 0), QTime(9, 0), QTime(8, 59), true},
        {QTime(21, 0), QTime(9, 0), QTime(9, 0), false},
        {QTime(21, 0), QTime(9, 0), QTime(13, 0), false},
        // Within one day.
        {QTime(13, 0), QTime(15, 0), QTime(12, 59), false},
        {QTime(13, 0), QTime(15, 0), QTime(14, 0), true},
        {QTime(13, 0), QTime(15, 0), QTime(15, 0), false},
        // The same time twice holds nothing.
        {QTime(9, 0), QTime(9, 0), QTime(9, 0), false},
        {QTime(9, 0), QTime(9, 0), QTime(3, 0), false},
    };
    for (const Case& c : cases) {
        const QuietHours quiet{true, c.from, c.until};
        EXPECT_EQ(quiet.holds(QDateTime(QDate(2026, 12, 17), c.at, kBerlin), kBerlinClock), c.held)
            << quiet.text().toStdString() << " at " << c.at.toString().toStdString();
    }
}

TEST(QuietHours, ReadTheMomentOnTheUsersClock) {
    // 21:30 in Berlin is 20:30 UTC: held on the user's clock, whatever zone the moment has.
    const QuietHours quiet{true, QTime(21, 0), QTime(9, 0)};
    EXPECT_TRUE(quiet.holds(berlin(12, 17, 21, 30).toUTC(), kBerlinClock));
}

TEST(QuietHours, EndAtTheNextEndOnTheUsersClockWhateverTheClocksDo) {
    struct Case {
        const char* what;
        QTime until;
        QDateTime at;
        QDateTime end;
        qint64 hoursLater;
    };
    const Case cases[] = {
        {"before midnight", QTime(9, 0), berlin(12, 17, 22), berlin(12, 18, 9), 11},
        {"after midnight", QTime(9, 0), berlin(12, 18, 3), berlin(12, 18, 9), 6},
        // The night the clocks go forward is an hour shorter, the one they go back an hour
        // longer: the end is 09:00 on the clock all the same.
        {"clocks forward", QTime(9, 0), berlin(3, 28, 22), berlin(3, 29, 9), 10},
        {"clocks back", QTime(9, 0), berlin(10, 24, 22), berlin(10, 25, 9), 12},
        // 02:30 does not exist on the 29th of March: the first minute that does.
        {"an end the clocks skip", QTime(2, 30), berlin(3, 28, 22), berlin(3, 29, 3), 4},
    };
    for (const Case& c : cases) {
        const QuietHours quiet{true, QTime(21, 0), c.until};
        const QDateTime end = quiet.endAfter(c.at, kBerlinClock);
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_EQ(end.toTimeZone(kBerlin).time(), c.end.time()) << c.what;
        EXPECT_EQ(c.at.secsTo(end), c.hoursLater * 3600) << c.what;
    }
}

TEST(QuietHours, HoldOnlyMailingsAndOnlyWhenOn) {
    const QuietHours on{true, QTime(21, 0), QTime(9, 0)};
    const QDateTime night = berlin(12, 17, 23);
    EXPECT_TRUE(heldByQuietHours(on, 2, night, kBerlinClock));
    EXPECT_FALSE(heldByQuietHours(on, 1, night, kBerlinClock)) << "one person's message goes";
    EXPECT_FALSE(heldByQuietHours(QuietHours{false, on.from, on.until}, 2, night, kBerlinClock));
}

TEST(QuietHours, AreKeptInTheSettingsOffUntilTurnedOn) {
    const test::TempSettings settings;
    SettingsStore store;
    const QuietHours fresh = readQuietHours(store);
    EXPECT_FALSE(fresh.on);
    EXPECT_EQ(fresh.text(), QStringLiteral("с 21:00 до 09:00"));
    writeQuietHours(store, {true, QTime(22, 30), QTime(8, 0)});
    const QuietHours read = readQuietHours(store);
    EXPECT_TRUE(read.on);
    EXPECT_EQ(read.text(), QStringLiteral("с 22:30 до 08:00"));
    // A time someone wrote by hand that is no time gives the default, not midnight.
    store.Write(settings::kQuietUntil, QStringLiteral("утром"));
    EXPECT_EQ(readQuietHours(store).until, QTime(9, 0));
}

// The outbox's sender, with quiet hours from 21:00 to 09:00 on the test's clock in Berlin.
class QuietOutboxTest : public test::OutboxTest {
  protected:
    std::unique_ptr<OutboxRunner> quietRunner(bool on = true) {
        auto made = runner();
        made->setQuietHours([on] { return QuietHours{on, QTime(21, 0), QTime(9, 0)}; });
        return made;
    }

    int scheduleTo(const Recipients& recipients, const QDateTime& due) {
        const ScheduledMessage message =
            scheduleMessage({recipients, QStringLiteral("Скидки"), false, test::kLogin,
                             test::kPassword, QStringLiteral("Pelikon")},
                            due);
        return message.entry ? Outbox(book).add(*message.entry) : 0;
    }
};

TEST_F(QuietOutboxTest, PutsAMailingDueAtNightOffUntilTheMorning) {
    const QDateTime late = berlin(12, 16, 22);
    const int id = scheduleTo(test::twoClients(), late);
    now = late.addSecs(60);
    const auto sender = quietRunner();
    QSignalSpy changed(sender.get(), &OutboxRunner::changed);
    ASSERT_TRUE(sender->check());
    EXPECT_TRUE(test::sentNumbers(gateway).empty()) << "nothing goes at night";
    OutboxEntry entry = stored(id);
    EXPECT_EQ(entry.state, OutboxState::Waiting);
    EXPECT_EQ(entry.due, berlin(12, 17, 9));
    EXPECT_EQ(outboxStateText(entry),
              QStringLiteral("Ожидает: тихие часы с 21:00 до 09:00, было назначено на "
                             "16.12.2026 22:00"));
    EXPECT_EQ(changed.count(), 1) << "the outbox window shows the new time";

    // Still night: it waits; at nine it goes.
    now = berlin(12, 17, 8, 59);
    ASSERT_TRUE(sender->check());
    EXPECT_TRUE(test::sentNumbers(gateway).empty());
    now = berlin(12, 17, 9);
    ASSERT_TRUE(sender->check());
    EXPECT_EQ(test::sentNumbers(gateway).size(), 1u);
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
}

TEST_F(QuietOutboxTest, SendsWhatQuietHoursDoNotHold) {
    struct Case {
        const char* what;
        bool on;
        Recipients recipients;
        QDateTime due;
    };
    const Case cases[] = {
        {"one person at night", true, test::groupOf({{QStringLiteral("79161112233"), {}}}),
         berlin(12, 16, 23)},
        {"a mailing in the day", true, test::twoClients(), berlin(12, 17, 12)},
        {"quiet hours off", false, test::twoClients(), berlin(12, 16, 23)},
    };
    for (const Case& c : cases) {
        const int id = scheduleTo(c.recipients, c.due);
        now = c.due;
        const std::size_t before = test::sentNumbers(gateway).size();
        ASSERT_TRUE(quietRunner(c.on)->check()) << c.what;
        EXPECT_EQ(test::sentNumbers(gateway).size(), before + 1) << c.what;
        EXPECT_EQ(stored(id).state, OutboxState::Sent) << c.what;
    }
}

}  // namespace
}  // namespace pelikon
