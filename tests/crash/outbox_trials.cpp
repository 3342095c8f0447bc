// Crash trials of the outbox's sending (`pelikon outbox send`).
#include "crash_fixture.h"

namespace pelikon::crash_test {
namespace {

class OutboxTrials : public CrashTrials {
  protected:
    static constexpr int kRequestsPerRound = 6;

    struct Seen {
        std::vector<OutboxEntry> entries;
        QHash<QString, int> history;  // label and text -> rows
    };

    // Three messages to a number each, and a personal one to the three clients (a request
    // each): six requests per round, each text of its own.
    void addBatch(int round, QSet<int>& ids) {
        ContactBook book;
        book.open(bookPath);
        Outbox outbox(book);
        // Due a minute ago: sent now, not overdue.
        const QDateTime due = QDateTime::currentDateTime().addSecs(-60);
        std::vector<SendOrder> orders;
        for (int i = 1; i <= 3; ++i)
            orders.push_back({*recipientsOfNumbers({trialNumber(round, i)}).recipients,
                              QStringLiteral("Рассылка %1.%2").arg(round).arg(i), false,
                              QString::fromLatin1(kLogin), QString::fromLatin1(kPassword),
                              QStringLiteral("Pelikon")});
        orders.push_back({*recipientsOfGroup(book.snapshot()->rows(), kClients).recipients,
                          QStringLiteral("{имя}, рассылка %1.4").arg(round), false,
                          QString::fromLatin1(kLogin), QString::fromLatin1(kPassword),
                          QStringLiteral("Pelikon")});
        for (const SendOrder& order : orders) {
            const ScheduledMessage message = scheduleMessage(order, due);
            ASSERT_TRUE(message.entry) << message.problem.toStdString();
            ids.insert(outbox.add(*message.entry));
        }
    }
    // Each send request waits a little at the gateway, so that kills find requests on their way
    // as often as between them.
    void slowGateway(int requests = kRequestsPerRound) {
        service->clearFaults();
        service->failNext(requests, Fault::stallFor(40ms).forQuery("logn"));
    }
    Ending sendDue(std::optional<microseconds> killAfter, microseconds* took) {
        slowGateway();
        return pelikon({QStringLiteral("outbox"), QStringLiteral("send")}, killAfter, took);
    }
    QHash<QString, int> accepted() const {
        QHash<QString, int> count;
        for (const auto& message : service->messages())
            ++count[QString::fromStdString(message.text)];
        return count;
    }
    Seen read() const {
        ContactBook book;
        book.open(bookPath);
        Seen seen{Outbox(book).entries(true), {}};
        for (const HistoryEntry& row : book.readHistory({}))
            ++seen.history[row.recipients + u'|' + row.text];
        return seen;
    }
    static QString historyKey(const OutboxPart& part) {
        return part.caption.left(kHistoryRecipientLength) + u'|' +
               part.message.left(kHistoryTextLength);
    }
    // What holds whenever no writer runs, after a kill as after a run to the end.
    void expectNeverTwice(const Seen& seen, const QHash<QString, int>& gateway) {
        int sentParts = 0;
        for (const OutboxEntry& entry : seen.entries) {
            SCOPED_TRACE(entry.typed.toStdString());
            bool unknown = false;
            for (const OutboxPart& part : entry.parts) {
                SCOPED_TRACE(part.message.toStdString());
                EXPECT_LE(gateway.value(part.message), 1);
                switch (part.state) {
                    case OutboxState::Sent:
                        ++sentParts;
                        EXPECT_EQ(gateway.value(part.message), 1);
                        EXPECT_EQ(seen.history.value(historyKey(part)), 1);
                        break;
                    case OutboxState::Waiting:
                        // Marked on its way before it leaves: a waiting one never left.
                        EXPECT_EQ(gateway.value(part.message), 0);
                        EXPECT_EQ(seen.history.value(historyKey(part)), 0);
                        break;
                    case OutboxState::Sending:
                    case OutboxState::Unknown:
                        unknown = true;
                        EXPECT_EQ(seen.history.value(historyKey(part)), 0);
                        break;
                    default:
                        ADD_FAILURE() << "a request in state " << int(part.state);
                }
            }
            if (entry.state == OutboxState::Sent) {
                for (const OutboxPart& part : entry.parts) EXPECT_EQ(part.state, OutboxState::Sent);
            }
            if (unknown) {
                EXPECT_TRUE(entry.state == OutboxState::Sending ||
                            entry.state == OutboxState::Unknown);
            }
        }
        int rows = 0;
        for (const int count : seen.history) rows += count;
        EXPECT_EQ(rows, sentParts);  // no history row but a sent request's
    }
};

// 4. `pelikon outbox send`: killed at random, then run again to its end. Never twice: the
// gateway has each request at most once, every request marked sent has exactly its history
// row, and a request the kill caught on its way is "unknown" and was not sent again.
TEST_F(OutboxTrials, AnOutboxSendKilledNeverSendsTwice) {
    // Messages once seen sent: no later kill may undo that.
    QSet<int> settled;
    {
        QSet<int> batch;
        addBatch(0, batch);
        ASSERT_EQ(batch.size(), 4);
    }
    microseconds took{};
    const Ending first = sendDue(std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    for (const OutboxEntry& entry : read().entries) {
        EXPECT_EQ(entry.state, OutboxState::Sent);
        settled.insert(entry.id);
    }
    int endedFirst = 0;
    int caughtOnTheWay = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        QSet<int> batch;
        addBatch(round, batch);
        if (HasFailure()) break;
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = sendDue(moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        ASSERT_TRUE(bookIntact());
        settleGateway();
        const Seen afterKill = read();
        const QHash<QString, int> gatewayAfterKill = accepted();
        expectNeverTwice(afterKill, gatewayAfterKill);
        // The requests the kill caught on their way, and what the gateway had of them then.
        QHash<QString, int> caught;
        for (const OutboxEntry& entry : afterKill.entries) {
            for (const OutboxPart& part : entry.parts)
                if (part.state == OutboxState::Sending)
                    caught.insert(part.message, gatewayAfterKill.value(part.message));
            if (settled.contains(entry.id)) {
                EXPECT_EQ(entry.state, OutboxState::Sent);
            }
            // A run reported done sent its whole batch.
            if (!ending.killed && ending.status == 0 && batch.contains(entry.id)) {
                EXPECT_EQ(entry.state, OutboxState::Sent);
            }
        }
        caughtOnTheWay += int(caught.size());

        // Run again to the end: what the kill caught becomes unknown and is not sent again, the
        // rest goes.
        const std::size_t before = service->requests().size();
        const Ending again = sendDue(std::nullopt, nullptr);
        EXPECT_EQ(again.status, caught.isEmpty() ? 0 : 8) << again.err.toStdString();
        ASSERT_TRUE(bookIntact());
        const auto requests = service->requests();
        for (std::size_t i = before; i < requests.size(); ++i) {
            const std::optional<std::string> message = requests[i].param("msg");
            EXPECT_FALSE(message && caught.contains(QString::fromStdString(*message)))
                << "the run to the end sent again a request the kill caught on its way";
        }
        const Seen afterRun = read();
        const QHash<QString, int> gateway = accepted();
        expectNeverTwice(afterRun, gateway);
        for (const OutboxEntry& entry : afterRun.entries) {
            SCOPED_TRACE(entry.typed.toStdString());
            bool unknown = false;
            for (const OutboxPart& part : entry.parts) {
                EXPECT_NE(part.state, OutboxState::Sending);
                if (caught.contains(part.message)) {
                    EXPECT_EQ(part.state, OutboxState::Unknown);
                    EXPECT_EQ(gateway.value(part.message), caught.value(part.message));
                }
                unknown = unknown || part.state == OutboxState::Unknown;
            }
            EXPECT_EQ(entry.state, unknown ? OutboxState::Unknown : OutboxState::Sent);
            if (entry.state == OutboxState::Sent) settled.insert(entry.id);
        }
    }
    summary("outbox", round - 1, took, endedFirst,
            QStringLiteral("%1 requests caught on their way, none sent again").arg(caughtOnTheWay));
}

// 6. Several programs on one book at once: two `pelikon outbox send` (cron's next minute
// beside a run still at work; the window's sender is the same runner) and a `pelikon send`
// made now, one of the three killed at random. Never twice, never a live send's mark taken for
// a dead one's, never a charged message without its history row or its entry on its way.
TEST_F(OutboxTrials, SeveralProgramsAtOnceNeverSendTwice) {
    const auto start = [&](QStringList arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        arguments << QStringLiteral("--password-stdin") << QStringLiteral("--database") << bookPath;
        process->start(QStringLiteral(PELIKON_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        process->write(QByteArray(kPassword) + '\n');
        process->waitForBytesWritten(30000);
        process->closeWriteChannel();
        return process;
    };
    const auto now = [](int round) { return QStringLiteral("Сейчас %1").arg(round); };
    // The three programs of a round, one of them (`victim`, or none) killed `moment` after the
    // start; returns whether the kill found it running, and each one's ending.
    const auto runRound = [&](int round, std::optional<std::pair<int, microseconds>> kill,
                              microseconds* took) {
        slowGateway(kRequestsPerRound + 1);
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<QProcess>> programs;
        programs.push_back(start({QStringLiteral("outbox"), QStringLiteral("send")}));
        programs.push_back(
            start({QStringLiteral("send"), QStringLiteral("--to"), trialNumber(round, 9),
                   QStringLiteral("--text"), now(round), QStringLiteral("--yes")}));
        programs.push_back(start({QStringLiteral("outbox"), QStringLiteral("send")}));
        bool killed = false;
        if (kill) {
            QProcess& victim = *programs[std::size_t(kill->first)];
            std::this_thread::sleep_until(started + kill->second);
            killed = victim.state() != QProcess::NotRunning;
            victim.kill();
        }
        std::vector<Ending> endings;
        for (auto& program : programs) {
            EXPECT_TRUE(program->waitForFinished(120000));
            Ending ending;
            ending.killed = program->exitStatus() == QProcess::CrashExit;
            ending.status = ending.killed ? -1 : program->exitCode();
            ending.err = QString::fromUtf8(program->readAllStandardError());
            endings.push_back(ending);
        }
        if (took)
            *took = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() -
                                                             started);
        return std::make_pair(killed, endings);
    };
    // The immediate send: charged means recorded, or left marked for the user.
    const auto expectNoSilentCharge = [&](const Seen& seen, const QHash<QString, int>& gateway,
                                          int round) {
        for (const OutboxEntry& entry : seen.entries) {
            if (entry.typed != now(round)) continue;
            for (const OutboxPart& part : entry.parts)
                if (gateway.value(part.message) == 1) {
                    EXPECT_NE(part.state, OutboxState::Waiting) << entry.typed.toStdString();
                }
        }
    };

    QSet<int> batch;
    addBatch(0, batch);
    microseconds took{};
    const auto first = runRound(0, std::nullopt, &took);
    for (const Ending& ending : first.second) {
        // The two outbox runs take turns: the second finds the first at work, or nothing due.
        EXPECT_TRUE(ending.status == 0 || ending.status == 12) << ending.err.toStdString();
    }
    int killedRounds = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        batch.clear();
        addBatch(round, batch);
        const int victim = std::uniform_int_distribution<int>(0, 2)(random);
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(QStringLiteral("kill %1: program %2 after %3 µs")
                         .arg(round)
                         .arg(victim)
                         .arg(moment.count())
                         .toStdString());
        const auto [killed, endings] = runRound(round, std::make_pair(victim, moment), nullptr);
        killedRounds += killed ? 1 : 0;
        for (const Ending& ending : endings) {
            if (ending.killed) continue;
            // Done, left for the user (a dead sender's mark), or waited for the other's turn.
            EXPECT_TRUE(ending.status == 0 || ending.status == 8 || ending.status == 12)
                << ending.status << ' ' << ending.err.toStdString();
        }
        ASSERT_TRUE(bookIntact());
        settleGateway();
        expectNeverTwice(read(), accepted());
        expectNoSilentCharge(read(), accepted(), round);

        // The outbox run to its end: whatever was caught on its way is unknown, never sent
        // again; everything else has gone.
        const QHash<QString, int> before = accepted();
        const Ending again = sendDue(std::nullopt, nullptr);
        EXPECT_TRUE(again.status == 0 || again.status == 8) << again.err.toStdString();
        settleGateway();
        const Seen seen = read();
        const QHash<QString, int> gateway = accepted();
        expectNeverTwice(seen, gateway);
        expectNoSilentCharge(seen, gateway, round);
        for (const OutboxEntry& entry : seen.entries)
            for (const OutboxPart& part : entry.parts) {
                SCOPED_TRACE(part.message.toStdString());
                EXPECT_NE(part.state, OutboxState::Sending);
                if (part.state == OutboxState::Unknown) {
                    EXPECT_EQ(gateway.value(part.message), before.value(part.message));
                }
                // Without a kill, no send is ever called unknown.
                if (!killed) {
                    EXPECT_EQ(part.state, OutboxState::Sent);
                }
            }
    }
    summary("together", round - 1, took, round - 1 - killedRounds,
            QStringLiteral("%1 kills found their program at work").arg(killedRounds));
}

}  // namespace
}  // namespace pelikon::crash_test
