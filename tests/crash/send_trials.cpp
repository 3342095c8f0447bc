// Crash trials of a send made now (`pelikon send`).
#include "crash_fixture.h"

namespace pelikon::crash_test {
namespace {

// 1. `pelikon send`: the history row of an accepted message is there whole or not at all, and
// only for a message the gateway accepted; one accepted without its row is in the outbox,
// marked on its way, for the user to see once a sender settles it as "outcome unknown".
TEST_F(CrashTrials, ASendKilledLeavesItsHistoryRowWholeOrAbsent) {
    const QString number = QStringLiteral("9161234567");
    const auto text = [](int round) { return QStringLiteral("Проверка связи %1").arg(round); };
    const auto send = [&](int round, std::optional<microseconds> killAfter, microseconds* took) {
        return pelikon({QStringLiteral("send"), QStringLiteral("--to"), number,
                        QStringLiteral("--text"), text(round), QStringLiteral("--yes")},
                       killAfter, took);
    };
    const RecipientLookup lookup = recipientsOfNumbers({number});
    ASSERT_TRUE(lookup.recipients);
    const QString label = lookup.recipients->caption.left(kHistoryRecipientLength);

    microseconds took{};
    const Ending first = send(0, std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    QSet<int> done{0};
    int endedFirst = 0;
    int reachedKilled = 0;
    int recordedKilled = 0;
    int unrecordedKilled = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = send(round, moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
            if (ending.status == 0) done.insert(round);
        }
        ASSERT_TRUE(bookIntact());
        settleGateway();

        QHash<QString, int> accepted;
        for (const auto& message : service->messages())
            ++accepted[QString::fromStdString(message.text)];
        QHash<QString, int> recorded;
        ContactBook book;
        book.open(bookPath);
        for (const HistoryEntry& row : book.readHistory({})) {
            // A row is whole: its label, its text, its stamp.
            EXPECT_EQ(row.recipients, label);
            EXPECT_TRUE(row.date.isValid() && row.time.isValid());
            ++recorded[row.text];
        }
        if (ending.killed) {
            reachedKilled += accepted.value(text(round));
            recordedKilled += recorded.value(text(round));
        }
        // A send the kill caught is in the outbox: marked on its way, never waiting to go again.
        QHash<QString, OutboxState> marked;
        for (const OutboxEntry& entry : Outbox(book).entries(true)) {
            SCOPED_TRACE(entry.typed.toStdString());
            ASSERT_EQ(entry.parts.size(), 1u);
            EXPECT_NE(entry.state, OutboxState::Waiting);
            // Killed before its mark: it never left.
            if (entry.parts[0].state == OutboxState::Waiting) {
                EXPECT_EQ(accepted.value(entry.typed), 0);
            }
            marked.insert(entry.typed, entry.parts[0].state);
        }
        int rows = 0;
        for (int r = 0; r <= round; ++r) {
            SCOPED_TRACE(r);
            EXPECT_LE(accepted.value(text(r)), 1);  // one request per send, never repeated
            // Never a silent charge: an accepted message has its row, or waits for the user's
            // decision as a request whose outcome is unknown.
            if (accepted.value(text(r)) == 1 && recorded.value(text(r)) == 0) {
                EXPECT_EQ(marked.value(text(r), OutboxState::Waiting), OutboxState::Sending);
                if (r == round) ++unrecordedKilled;
            }
            if (recorded.value(text(r)) == 1) {
                EXPECT_EQ(marked.value(text(r), OutboxState::Sent), OutboxState::Sent);
            }
            // A row only for what the gateway accepted; one for every send reported done.
            EXPECT_LE(recorded.value(text(r)), accepted.value(text(r)));
            if (done.contains(r)) {
                EXPECT_EQ(recorded.value(text(r)), 1);
            }
            rows += recorded.value(text(r));
        }
        EXPECT_EQ(rows, int(book.readHistory({}).size()));  // no row of anything else
        expectBystanders(book.snapshot()->rows());
    }
    summary("send", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after the gateway took the message, %2 of them after its "
                           "history row; the others left in the outbox on their way")
                .arg(reachedKilled)
                .arg(recordedKilled));
    EXPECT_EQ(unrecordedKilled, reachedKilled - recordedKilled);
}

}  // namespace
}  // namespace pelikon::crash_test
