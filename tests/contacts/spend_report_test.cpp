// The spend of a period, by day, week and month, in a zone whose clocks go forward within it:
// a moment belongs to the local day the zone's rules give it then.
#include "contacts/core/spend_report.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <ctime>
#include <optional>

#include "book_fixture.h"
#include "contacts/core/balance_log.h"

namespace pelikon {
namespace {

// The process's zone for one test: the C library and Qt both read TZ.
class ZoneTest : public test::BookTest {
  protected:
    // The zone is set before the base SetUp runs, so the book is opened with Berlin time already
    // in force. The old value of TZ has to be read before it is overwritten, or TearDown would
    // have nothing to put back.
    void SetUp() override {
        saved_ = qgetenv("TZ");
        // An unset TZ and a TZ set to an empty value are different states, and the saved bytes
        // alone don't tell them apart clearly. This flag decides between restoring and unsetting.
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Changing the environment does not by itself refresh the zone the C library has already
        // loaded; tzset makes it read TZ again.
        tzset();
        // Summer time began on 29 March 2026 at 01:00 UTC.
        ASSERT_EQ(QDateTime(QDate(2026, 3, 28), QTime(12, 0)).offsetFromUtc(), 3600);
        // Noon on the 28th is one hour ahead of UTC and noon on the 30th two. If the zone's rules
        // are not in effect, the fatal assertion ends SetUp and the test body does not run, so
        // later dates can't fail for a misleading reason.
        ASSERT_EQ(QDateTime(QDate(2026, 3, 30), QTime(12, 0)).offsetFromUtc(), 7200);
        BookTest::SetUp();
    }
    void TearDown() override {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        // TZ is back to its former state by now, so the C library must read it once more;
        // otherwise later tests in this process would still run on Berlin time.
        tzset();
    }

    // A history row of `date`, with its cost unless `sms` is none (a row from before costs
    // were recorded).
    void sent(const char* date, std::optional<int> sms = {}, int recipients = 0,
              const QString& group = {}) {
        // Each row is at local noon, far from midnight, so only the date passed in decides its
        // day.
        book.execute(QStringLiteral("INSERT INTO report (dates, times, komu, txt)"
                                    " VALUES (?, '12:00:00', 'Кому', 'Текст')"),
                     {QString::fromLatin1(date)});
        // The cost attaches to the row with the highest id, which is the report inserted just
        // above, so the two statements must stay together. Without `sms` no cost row is written,
        // and the message counts as unknown. A missing group is stored as an empty string.
        if (sms)
            book.execute(QStringLiteral("INSERT INTO report_cost (report, sms, recipients,"
                                        " sender, account, grp)"
                                        " SELECT max(id), ?, ?, 'Pelikon', 'shop',"
                                        " coalesce(?, '') FROM report"),
                         {*sms, recipients, group});
    }
    // The trailing Z makes the moment UTC, while the report groups by Berlin days. That lets a
    // case place a reading on either side of local midnight.
    void balance(const char* utc, int value, const QString& account = QStringLiteral("shop")) {
        BalanceLog(book.file())
            .record(account, value, QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate));
    }

  private:
    QByteArray saved_;
    bool hadZone_ = false;
};

}  // namespace

// This sits outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of SpendBucket itself.
void PrintTo(const SpendBucket& bucket, std::ostream* out) {
    *out << bucket.start.toString(Qt::ISODate).toStdString() << ".."
         << bucket.end.toString(Qt::ISODate).toStdString() << " messages "
         << bucket.figures.messages << " sms " << bucket.figures.sms << " recipients "
         << bucket.figures.recipients << " unknown " << bucket.figures.unknown << " balance "
         << (bucket.balance ? std::to_string(*bucket.balance) : std::string("none"));
}

namespace {

// Dates are kept as ISO text so the tables below stay readable; the test turns them into QDate
// before comparing.
struct Expected {
    const char* start;
    const char* end;
    SpendFigures figures;
    std::optional<int> balance;
};

struct StepCase {
    SpendStep step;
    std::vector<Expected> buckets;
};

// Without this GoogleTest would describe the parameter as raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << spendStepName(c.step).toStdString();
}

// ZoneTest already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class SpendAcrossSummerTime : public ZoneTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SpendAcrossSummerTime, EachMomentCountsOnItsLocalDay) {
    // Had this row leaked in, the period's sms would be 118 instead of 18.
    sent("2026-03-22", 100, 50, QStringLiteral("Клиенты"));  // before the period
    sent("2026-03-28", 6, 3, QStringLiteral("Клиенты"));
    // It counts in the totals but must not appear among the groups.
    sent("2026-03-29", 2, 1);  // a contact: no group
    sent("2026-03-30", 10, 5, QStringLiteral("Опт"));
    sent("2026-04-01");  // its cost unknown
    balance("2026-03-20T10:00:00Z", 500);
    balance("2026-03-28T23:30:00Z", 494);  // 00:30 on Sunday the 29th in Berlin
    // At the winter offset this would be 23:30 on the 29th, and that day would close at 492
    // instead of the expected 494.
    balance("2026-03-29T22:30:00Z", 492);  // 00:30 on Monday the 30th, in summer time
    balance("2026-03-30T10:00:00Z", 492);  // nothing new: not recorded again
    // March therefore closes at 492, and 482 first shows on 1 April.
    balance("2026-03-31T22:30:00Z", 482);  // 00:30 on 1 April
    // Another account's reading: 7 must appear in no bucket of "shop".
    balance("2026-03-29T12:00:00Z", 7, QStringLiteral("другой"));

    const StepCase& c = GetParam();
    const SpendReport report = readSpend(
        book.file(), {QDate(2026, 3, 23), QDate(2026, 4, 5), c.step, QStringLiteral("shop")});

    std::vector<SpendBucket> expected;
    for (const Expected& e : c.buckets)
        expected.push_back({QDate::fromString(QString::fromLatin1(e.start), Qt::ISODate),
                            QDate::fromString(QString::fromLatin1(e.end), Qt::ISODate), e.figures,
                            e.balance});
    EXPECT_EQ(report.buckets, expected);
    // The totals do not depend on the step: four messages, 6 + 2 + 10 = 18 sms, 3 + 1 + 5 = 9
    // recipients, and one message of unknown cost.
    EXPECT_EQ(report.totals, (SpendFigures{4, 18, 9, 1}));
    EXPECT_EQ(report.groups, (std::vector<GroupSpend>{{QStringLiteral("Опт"), {1, 10, 5, 0}},
                                                      {QStringLiteral("Клиенты"), {1, 6, 3, 0}}}));
    // The four are 500, 494, 492 and 482. The 500 was recorded on 20 March, before the period, and
    // is still needed for the first days.
    ASSERT_EQ(report.balance.size(), 4u);  // the one in effect at the start, and each change
    EXPECT_EQ(report.balance.front().balance, 500);
}

// Days without messages still get a bucket with zero figures, and the balance carries over from
// the day before.
const SpendFigures kNone{};

// The same rows are cut three ways. The first week adds up the 28th and 29th: 6 + 2 = 8 sms for 3
// + 1 = 4 recipients. The month buckets are clipped to the period, so March starts on the 23rd and
// April ends on the 5th.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpendAcrossSummerTime,
    ::testing::Values(StepCase{SpendStep::Day,
                               {{"2026-03-23", "2026-03-23", kNone, 500},
                                {"2026-03-24", "2026-03-24", kNone, 500},
                                {"2026-03-25", "2026-03-25", kNone, 500},
                                {"2026-03-26", "2026-03-26", kNone, 500},
                                {"2026-03-27", "2026-03-27", kNone, 500},
                                {"2026-03-28", "2026-03-28", {1, 6, 3, 0}, 500},
                                {"2026-03-29", "2026-03-29", {1, 2, 1, 0}, 494},
                                {"2026-03-30", "2026-03-30", {1, 10, 5, 0}, 492},
                                {"2026-03-31", "2026-03-31", kNone, 492},
                                {"2026-04-01", "2026-04-01", {1, 0, 0, 1}, 482},
                                {"2026-04-02", "2026-04-02", kNone, 482},
                                {"2026-04-03", "2026-04-03", kNone, 482},
                                {"2026-04-04", "2026-04-04", kNone, 482},
                                {"2026-04-05", "2026-04-05", kNone, 482}}},
                      StepCase{SpendStep::Week,
                               {{"2026-03-23", "2026-03-29", {2, 8, 4, 0}, 494},
                                {"2026-03-30", "2026-04-05", {2, 10, 5, 1}, 482}}},
                      StepCase{SpendStep::Month,
                               {{"2026-03-23", "2026-03-31", {3, 18, 9, 0}, 492},
                                {"2026-04-01", "2026-04-05", {1, 0, 0, 1}, 482}}}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must differ
        // within the suite.
        return spendStepName(info.param.step).toStdString();
    });

// The day sums the spend reads follow the history as rows come and go, whoever writes them.
using SpendSums = test::BookTest;

TEST_F(SpendSums, FollowRowsWrittenAndDeleted) {
    const QDate today = QDate::currentDate();
    const SpendPeriod period{today, today, SpendStep::Day, {}};
    // The cost begins with sms and then recipients: 4 sms to 2 people here, 1 to 1 in the next
    // call.
    book.appendHistory(
        QStringLiteral("Клиенты"), QStringLiteral("раз"),
        {4, 2, QStringLiteral("Info"), QStringLiteral("shop"), QStringLiteral("Клиенты")});
    book.appendHistory(QStringLiteral("Иван"), QStringLiteral("два"),
                       {1, 1, {}, QStringLiteral("shop"), {}});
    // Written straight to the table without a cost, so it raises the message count to 3 and
    // unknown to 1, but leaves sms at 4 + 1 = 5.
    book.execute(QStringLiteral("INSERT INTO report (komu, txt) VALUES ('Опт', 'три')"), {});
    EXPECT_EQ(readSpend(book.file(), period).totals, (SpendFigures{3, 5, 3, 1}));
    // Only the second message stays, so 5 sms drop to 1 and unknown returns to 0. Its group is
    // empty, which leaves the group list empty too.
    book.execute(QStringLiteral("DELETE FROM report WHERE txt IN ('раз', 'три')"), {});
    const SpendReport left = readSpend(book.file(), period);
    EXPECT_EQ(left.totals, (SpendFigures{1, 1, 1, 0}));
    EXPECT_TRUE(left.groups.empty());
    const std::vector<HistoryEntry> history = book.readHistory({});
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].cost, (HistoryCost{1, 1, {}, QStringLiteral("shop"), {}}));
}

// 25 March and 1 April are both Wednesdays. The row of the 24th falls in the same calendar week as
// the first bucket but before the period, so its one sms is left out.
TEST_F(ZoneTest, APeriodCutsItsFirstAndLastWeekAtItsOwnDays) {
    sent("2026-03-24", 1, 1);
    sent("2026-03-31", 4, 2);
    const SpendReport report =
        readSpend(book.file(), {QDate(2026, 3, 25), QDate(2026, 4, 1), SpendStep::Week, {}});
    ASSERT_EQ(report.buckets.size(), 2u);
    EXPECT_EQ(report.buckets[0].start, QDate(2026, 3, 25));
    EXPECT_EQ(report.buckets[0].end, QDate(2026, 3, 29));
    EXPECT_EQ(report.buckets[1].start, QDate(2026, 3, 30));
    EXPECT_EQ(report.buckets[1].end, QDate(2026, 4, 1));
    EXPECT_EQ(report.totals, (SpendFigures{1, 4, 2, 0}));
    EXPECT_FALSE(report.buckets[1].balance);  // no account asked: no balance line
    EXPECT_EQ(spendBucketLabel(report.buckets[1], SpendStep::Week),
              QStringLiteral("30.03\u201301.04.2026"));
}

}  // namespace
}  // namespace pelikon
