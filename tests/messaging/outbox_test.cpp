// Messages put off: kept in a real book in a temporary folder, sent by the runner against the
// gateway emulator on 127.0.0.1 with a clock the test moves. Once, on time, never twice.
#include "messaging/core/outbox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "messaging/core/send_operation.h"
#include "messaging/outbox_fixture.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using emulator::Fault;
using test::kBerlin;
using test::kLogin;
using test::kPassword;
using test::OutboxTest;

// Takes scheduled messages through their states, from Waiting to Sent, Refused, Overdue or
// Unknown. A test stores a message, moves the clock, calls check() and compares the requests the
// emulator saw with the stored state and, in several cases, the history rows. Tests of an
// interrupted program call beginPart() themselves to leave the mark of a started request, then
// recover() before check(). This first one shows that the stored parts equal what planSend() makes
// for sending now, and that the due time keeps the summer offset of its own date although the
// clock stands in December.
TEST_F(OutboxTest, KeepsTheMessageAsItWillGoWithItsLocalTimeAndOffset) {
    const QDateTime summer(QDate(2027, 6, 1), QTime(10, 0), kBerlin);
    const int id = schedule(QStringLiteral("Скидки? 20%=да & нет"), summer, true);
    const OutboxEntry entry = stored(id);
    EXPECT_EQ(entry.due, summer);
    EXPECT_EQ(entry.due.offsetFromUtc(), 2 * 3600);
    EXPECT_EQ(test::DiskProbe(path).select(QStringLiteral("SELECT due FROM outbox")).front()[0],
              QStringLiteral("2027-06-01T10:00:00+02:00"));
    EXPECT_EQ(entry.caption, test::twoClients().caption);
    EXPECT_EQ(entry.names, (QStringList{QStringLiteral("Анна"), QStringLiteral("Борис")}));
    EXPECT_EQ(entry.state, OutboxState::Waiting);
    // The same text, count and request the dialog would send now.
    const SendPlan now = planSend({test::twoClients(), QStringLiteral("Скидки? 20%=да & нет"), true,
                                   kLogin, kPassword, QStringLiteral("Pelikon")});
    ASSERT_EQ(entry.parts.size(), 1u);
    EXPECT_EQ(entry.parts[0].message, now.request.message);
    EXPECT_EQ(entry.parts[0].numbers, now.request.numbers);
    EXPECT_EQ(entry.smsTotal, now.smsTotal);
}

TEST_F(OutboxTest, RefusesWhatCouldNotGoLater) {
    struct Case {
        const char* typed;
        const char* problem;
    };
    // No entry may come out, so nothing can reach the outbox, and the problem text must name what
    // is wrong, such as the placeholder "{фамилия}" or the character "✓".
    const Case cases[] = {
        {"", "пуст"},
        {"Привет, {фамилия}", "{фамилия}"},
        {"Готово ✓", "✓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ScheduledMessage message = scheduleMessage(
            {test::twoClients(), QString::fromUtf8(c.typed), false, kLogin, kPassword, {}},
            tenTomorrow);
        EXPECT_FALSE(message.entry.has_value());
        EXPECT_TRUE(message.problem.contains(QString::fromUtf8(c.problem)))
            << message.problem.toStdString();
    }
}

TEST_F(OutboxTest, SendsOnceWhenItsTimeComesWithTheDialogsHistoryRow) {
    const int id = schedule(QStringLiteral("Распродажа завтра в 10:00!"), tenTomorrow);
    auto sender = runner();
    // Must be attached before check(), because the signal comes while the check runs and a later
    // spy would miss it.
    QSignalSpy finished(sender.get(), &OutboxRunner::finished);

    // The clock still stands at 23:40 of the evening before.
    sender->check();
    EXPECT_TRUE(gateway.requests().empty()) << "sent before its time";

    now = tenTomorrow.addSecs(20);
    // The second call must find nothing left to send; the request count below would show a repeat.
    sender->check();
    sender->check();
    ASSERT_EQ(gateway.messages().size(), 1u);
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(QString::fromStdString(gateway.requests()[0].param("msg").value_or("")),
              QStringLiteral("Распродажа завтра в 10:00!"));
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
    // entries() leaves out what was sent, while entry(id), used by stored(), still finds it.
    EXPECT_TRUE(Outbox(book).entries().empty());
    EXPECT_FALSE(Outbox(book).cancel(id)) << "what went stays on record";
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][1].value<SendOutcome>().kind, SendOutcome::Queued);
    const auto history =
        test::DiskProbe(path).select(QStringLiteral("SELECT komu, txt FROM report"));
    ASSERT_EQ(history.size(), 1u);
    // The history keeps only the first kHistoryRecipientLength characters of the caption.
    EXPECT_EQ(history[0][0], test::twoClients().caption.left(kHistoryRecipientLength));
    EXPECT_EQ(history[0][1], QStringLiteral("Распродажа завтра в 10:00!"));
}

TEST_F(OutboxTest, AMessageHoursLateWaitsForTheUser) {
    struct Case {
        const char* what;
        qint64 late;
        bool sent;
    };
    // Ten minutes late still goes by itself, five hours late does not. The border lies somewhere
    // between and is not fixed by this test.
    const Case cases[] = {
        {"minutes late", 10 * 60, true},
        {"hours late", 5 * 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = schedule(QStringLiteral("Ждём вас"), tenTomorrow);
        now = tenTomorrow.addSecs(c.late);
        // Both rows share one emulator, so what a row sent is the growth of the count and not the
        // count itself.
        const std::size_t before = gateway.messages().size();
        auto sender = runner();
        QSignalSpy overdue(sender.get(), &OutboxRunner::overdue);
        sender->check();
        EXPECT_EQ(gateway.messages().size() - before, c.sent ? 1u : 0u);
        EXPECT_EQ(stored(id).state, c.sent ? OutboxState::Sent : OutboxState::Overdue);
        // An assertion that ends the test, since the first signal is read right after it in the
        // late case.
        ASSERT_EQ(overdue.size(), c.sent ? 0 : 1);
        if (c.sent) continue;
        EXPECT_EQ(overdue[0][0].value<QList<int>>(), QList<int>{id});
        // Asked again later, it is still the user's.
        sender->check();
        EXPECT_EQ(gateway.messages().size(), before);
        // The user says send now: it goes, once.
        ASSERT_TRUE(Outbox(book).release(id, now));
        // The release is given the current time, five hours after the original one; without it
        // this check would leave the message waiting as the one before did.
        sender->check();
        EXPECT_EQ(gateway.messages().size(), before + 1);
        EXPECT_EQ(stored(id).state, OutboxState::Sent);
    }
}

TEST_F(OutboxTest, ARequestCutOffByTheEndOfTheProgramIsNeverSentAgainByItself) {
    const int id = schedule(QStringLiteral("Напоминание"), tenTomorrow);
    // The program marked the request and stopped before its outcome was written.
    ASSERT_TRUE(Outbox(book).beginPart(id, stored(id).parts[0].id));
    // Opening the book again from the same path stands for the next start of the program: the mark
    // must be found on disk, not in memory.
    book.open(path);

    now = tenTomorrow.addSecs(60);
    auto sender = runner();
    // Has to come before check(). It returns the messages whose request was marked but has no
    // recorded outcome, and they end up Unknown, which check() leaves alone.
    EXPECT_EQ(sender->recover(), std::vector<int>{id});
    sender->check();
    EXPECT_TRUE(gateway.requests().empty());
    const OutboxEntry entry = stored(id);
    EXPECT_EQ(entry.state, OutboxState::Unknown);
    EXPECT_TRUE(outboxStateText(entry).contains(QStringLiteral("неизвестен")));
    // No history row is written for a message that may not have gone.
    EXPECT_EQ(historyRows(), 0u);
    // The user decides: here, to remove it.
    EXPECT_TRUE(Outbox(book).cancel(id));
}

// A lost reply, or one the program does not know, says nothing of what the gateway did: the
// message may have gone, so it waits for the user and is never sent again by itself.
TEST_F(OutboxTest, AReplyLostOrNotUnderstoodLeavesTheOutcomeUnknown) {
    const struct {
        const char* what;
        Fault fault;
    } cases[] = {
        {"lost", Fault::acceptThenDrop()},
        {"not understood", Fault::fixedBody("queued")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the request count below belong to this row alone.
        gateway.clearRecord();
        const int id = schedule(QStringLiteral("Напоминание"), tenTomorrow);
        // Only one request fails, so a second attempt would be answered normally and the message
        // would go twice; the count of one rules that out.
        gateway.failNext(1, c.fault);
        now = tenTomorrow;
        auto sender = runner();
        sender->check();
        sender->check();
        EXPECT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(stored(id).state, OutboxState::Unknown);
        EXPECT_EQ(historyRows(), 0u);
        // A message of unknown outcome can still be removed by the user.
        EXPECT_TRUE(Outbox(book).cancel(id));
    }
}

TEST_F(OutboxTest, OverloadIsRepeatedAfterGrowingPausesThenLeftToTheUser) {
    const int id = schedule(QStringLiteral("Напоминание"), tenTomorrow);
    // Stays in force until changed, unlike a fault set for a number of requests, so every attempt
    // in this test meets it.
    gateway.setOverloaded(true);
    now = tenTomorrow;
    auto sender = runner();
    sender->check();
    OutboxEntry entry = stored(id);
    EXPECT_EQ(entry.state, OutboxState::Waiting);
    ASSERT_TRUE(entry.retryAt.has_value());
    // The first pause, one minute, counted from the time of the failed attempt.
    EXPECT_EQ(entry.retryAt->toMSecsSinceEpoch(), now.addSecs(60).toMSecsSinceEpoch());

    now = now.addSecs(30);
    sender->check();
    EXPECT_EQ(gateway.requests().size(), 1u) << "repeated before its pause ended";
    // Now exactly 60 seconds after the first attempt: a pause is over at its last moment, not
    // after it.
    now = now.addSecs(30);
    sender->check();
    EXPECT_EQ(gateway.requests().size(), 2u);
    // The second pause, five minutes, runs from the second attempt and not from the due time.
    EXPECT_EQ(stored(id).retryAt->toMSecsSinceEpoch(), now.addSecs(300).toMSecsSinceEpoch());

    now = now.addSecs(300);
    sender->check();
    EXPECT_EQ(gateway.requests().size(), 3u);
    // With both pauses used up, the third overload ends the attempts: the message becomes Refused,
    // and an hour later there are still three requests.
    entry = stored(id);
    EXPECT_EQ(entry.state, OutboxState::Refused);
    EXPECT_TRUE(entry.reason.contains(QStringLiteral("перегружен"))) << entry.reason.toStdString();
    now = now.addSecs(3600);
    sender->check();
    EXPECT_EQ(gateway.requests().size(), 3u);
    EXPECT_TRUE(gateway.messages().empty());
}

TEST_F(OutboxTest, ARefusalIsKeptWithItsMeaningAndNotRepeated) {
    const int id = schedule(QStringLiteral("Напоминание"), tenTomorrow);
    // With no SMS left on the account the gateway turns the message down.
    gateway.setBalance(kLogin.toStdString(), 0);
    now = tenTomorrow;
    auto sender = runner();
    sender->check();
    // Ten minutes is longer than either retry pause, so a refusal mistaken for an overload would
    // have been repeated by now.
    now = now.addSecs(600);
    sender->check();
    EXPECT_EQ(gateway.requests().size(), 1u);
    const OutboxEntry entry = stored(id);
    EXPECT_EQ(entry.state, OutboxState::Refused);
    EXPECT_FALSE(entry.reason.isEmpty());
    EXPECT_TRUE(outboxStateText(entry).contains(entry.reason));
}

TEST_F(OutboxTest, APersonalMessageGoesPerRecipientAndResumesWithoutRepeatingOne) {
    const int id = schedule(QStringLiteral("{имя}, ждём вас!"), tenTomorrow);
    // The name in the text makes it differ by recipient, so each gets a part of their own; a text
    // without it is stored as one part for both.
    ASSERT_EQ(stored(id).parts.size(), 2u);
    // Anna's request went and was recorded; the program stopped before Boris's was marked.
    const OutboxEntry entry = stored(id);
    // These two calls write to the outbox only. The emulator never sees Anna's request, so the
    // single request counted below must be Boris's.
    ASSERT_TRUE(Outbox(book).beginPart(id, entry.parts[0].id));
    Outbox(book).partSent(id, entry.parts[0].id, {});
    EXPECT_EQ(stored(id).state, OutboxState::Sending);

    now = tenTomorrow.addSecs(120);
    auto sender = runner();
    // Anna's part has its outcome and Boris's was never marked, so no message is doubtful. The
    // entry goes from Sending back to Waiting, and check() can continue with the part that
    // remains.
    EXPECT_EQ(sender->recover(), std::vector<int>{}) << "nothing was on its way";
    EXPECT_EQ(stored(id).state, OutboxState::Waiting);
    sender->check();
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(QString::fromStdString(gateway.requests()[0].param("msg").value_or("")),
              QStringLiteral("Борис, ждём вас!"));
    // The number list ends with a comma even for one recipient.
    EXPECT_EQ(QString::fromStdString(gateway.requests()[0].param("tel").value_or("")),
              QStringLiteral("79031112233,"));
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
    // One row for each recipient, Anna's among them, though this runner sent only to Boris.
    EXPECT_EQ(historyRows(), 2u);
}

// A window's request waits with the event loop running, so the runner's timer may come during
// it; the runner then waits for its next check instead of sending over the same connection.
TEST_F(OutboxTest, WaitsWhileAnotherRequestIsOnItsWay) {
    const int id = schedule(QStringLiteral("Напоминание"), tenTomorrow);
    now = tenTomorrow;
    auto sender = runner();
    // The reply is held for 300 ms and the timer fires after 50, so the check falls inside the
    // wait.
    gateway.failNext(1, Fault::stallFor(std::chrono::milliseconds(300)));
    bool checkedMeanwhile = false;
    QTimer::singleShot(50, [&] {
        // Recorded to prove that the client really was busy at that moment; otherwise the test
        // could pass without trying the case.
        checkedMeanwhile = client.busy();
        sender->check();
    });
    client.request(QByteArray(gateway.baseUrl().c_str()) + "/shlus/shlus.asp?ot=1");
    EXPECT_TRUE(checkedMeanwhile);
    // That one is the request made directly above; the runner added none and left the message
    // Waiting, with no failed attempt to make up for.
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(stored(id).state, OutboxState::Waiting);

    // The connection is free again, and the same runner sends at its next check.
    sender->check();
    EXPECT_EQ(stored(id).state, OutboxState::Sent);
    EXPECT_EQ(gateway.messages().size(), 1u);
}

TEST_F(OutboxTest, CancelAndEditOnlyWhatHasNotGone) {
    Outbox outbox(book);
    const int kept = schedule(QStringLiteral("Старый текст"), tenTomorrow);
    const int cancelled = schedule(QStringLiteral("Не нужно"), tenTomorrow);
    EXPECT_TRUE(outbox.cancel(cancelled));
    // The first call removed it, so there is nothing left to cancel.
    EXPECT_FALSE(outbox.cancel(cancelled));

    const QDateTime later = tenTomorrow.addDays(1);
    // The new entry is made from the stored one and keeps its id, which is how replace() finds
    // what to overwrite.
    ScheduledMessage edited =
        rescheduleMessage(stored(kept), QStringLiteral("{имя|клиент}, новый текст"), false, later);
    ASSERT_TRUE(edited.entry.has_value()) << edited.problem.toStdString();
    ASSERT_TRUE(outbox.replace(*edited.entry));
    // Read again because the edit replaced the parts: the old text had one for both recipients,
    // the new one has two, and beginPart() below needs an id from the new ones.
    OutboxEntry entry = stored(kept);
    EXPECT_EQ(entry.due, later);
    EXPECT_EQ(entry.parts.size(), 2u);
    EXPECT_EQ(entry.parts[1].message, QStringLiteral("Борис, новый текст"));

    // Once a request is on its way, neither cancel nor edit.
    ASSERT_TRUE(outbox.beginPart(kept, entry.parts[0].id));
    EXPECT_FALSE(outbox.cancel(kept));
    // An edit now could change a text the gateway may already have received.
    EXPECT_FALSE(outbox.replace(*edited.entry));

    now = later;
    auto sender = runner();
    // Even without recover(), a message with a started part is not picked up, although its time
    // has come.
    sender->check();
    EXPECT_TRUE(gateway.requests().empty());
    // Unlike a sent message it stays in the list, so the user can still see it.
    ASSERT_EQ(outbox.entries().size(), 1u);
    EXPECT_EQ(outbox.entries()[0].id, kept);
}

}  // namespace
}  // namespace pelikon
