// When a message put off goes: the user's clock, with its daylight saving changes (Berlin's,
// since Moscow has none), and the hour after which a late message waits for the user.
#include "messaging/core/send_time.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pelikon {
namespace {

const QTimeZone kBerlin("Europe/Berlin");

// A clock standing still at a given local time in Berlin.
Clock berlinAt(const QString& local) {
    const QDateTime moment = QDateTime::fromString(local, Qt::ISODate);
    const QDateTime at(moment.date(), moment.time(), kBerlin);
    return Clock{[at] { return at.toUTC(); }, kBerlin};
}

TEST(SendTime, TheUsersClockWithItsOffsetForThatDay) {
    ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
    struct Case {
        const char* now;
        const char* chosen;  // as the command line takes it
        const char* due;     // ISO with the offset, empty when refused
        const char* problem;
    };
    const Case cases[] = {
        {"2026-12-16T23:40", "2026-12-17 10:00", "2026-12-17T10:00:00+01:00", ""},
        {"2026-12-16T23:40", "17.12.2026 10:00", "2026-12-17T10:00:00+01:00", ""},
        {"2026-12-16T08:00", "10:00", "2026-12-16T10:00:00+01:00", ""},
        // Written in winter for a day in summer time: that day's offset, not today's.
        {"2027-03-27T20:00", "2027-03-28 10:00", "2027-03-28T10:00:00+02:00", ""},
        {"2026-12-16T10:05", "2026-12-16 10:00", "", "уже прошло"},
        {"2026-12-16T10:00", "2026-12-16 10:00", "", "уже прошло"},
        // 02:00 to 03:00 does not exist that night.
        {"2027-03-27T20:00", "2027-03-28 02:30", "", "часы переводятся"},
        {"2026-12-16T10:00", "завтра", "", "пишется как"},
        {"2026-12-16T10:00", "2026-02-30 10:00", "", "пишется как"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " → " + c.chosen);
        const SendTime time = parseSendTime(QString::fromUtf8(c.chosen), berlinAt(c.now));
        if (*c.due) {
            EXPECT_EQ(time.problem, QString());
            EXPECT_EQ(time.due.toOffsetFromUtc(time.due.offsetFromUtc()).toString(Qt::ISODate),
                      QString::fromLatin1(c.due));
        } else {
            EXPECT_FALSE(time.due.isValid());
            EXPECT_TRUE(time.problem.contains(QString::fromUtf8(c.problem)))
                << time.problem.toStdString();
        }
    }
}

TEST(SendTime, OffersTheNextFullHourThatExists) {
    struct Case {
        const char* now;
        const char* offered;
    };
    const Case cases[] = {
        {"2026-12-16T09:15", "2026-12-16T10:00:00+01:00"},
        {"2026-12-16T09:00", "2026-12-16T10:00:00+01:00"},
        {"2026-12-16T23:40", "2026-12-17T00:00:00+01:00"},
        {"2027-03-28T01:30", "2027-03-28T03:00:00+02:00"},  // clocks go forward at 02:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const QDateTime offered = defaultSendTime(berlinAt(c.now));
        EXPECT_EQ(offered.toOffsetFromUtc(offered.offsetFromUtc()).toString(Qt::ISODate),
                  QString::fromLatin1(c.offered));
    }
}

TEST(SendTime, LateByMoreThanAnHourOfRealTimeWaitsForTheUser) {
    // The first 02:30 of the night the clocks go back at 03:00 (summer time, 00:30 UTC).
    const QDateTime due = QDateTime(QDate(2027, 10, 31), QTime(0, 30), Qt::UTC).toTimeZone(kBerlin);
    struct Case {
        const char* what;
        qint64 secondsLater;
        DueVerdict verdict;
    };
    const Case cases[] = {
        {"a minute early", -60, DueVerdict::NotYet},
        {"on time", 0, DueVerdict::Send},
        {"minutes late", 5 * 60, DueVerdict::Send},
        {"just within the hour", 3600, DueVerdict::Send},
        {"hours late", 3 * 3600, DueVerdict::Overdue},
        // 02:45 of the second pass is 75 minutes later.
        {"15 minutes on the wall clock, 75 in truth", 75 * 60, DueVerdict::Overdue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dueVerdict(due, due.addSecs(c.secondsLater).toTimeZone(kBerlin)), c.verdict);
    }
    const QDateTime secondPass = due.addSecs(75 * 60).toTimeZone(kBerlin);
    EXPECT_EQ(secondPass.time(), QTime(2, 45));
}

}  // namespace
}  // namespace pelikon
