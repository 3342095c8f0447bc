// The outbox window over a real book, its runner against the emulator on a clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/ui/outbox_window.h"
#include "support/box_recorder.h"
#include "support/client_options.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/people.h"

namespace pelikon::test {

// A zone the system has no data for gives an invalid QTimeZone and no error, so the fixtures check
// it in SetUp before any time is built on it.
inline const QTimeZone kBerlin("Europe/Berlin");
inline const QString kLogin = QStringLiteral("demo@pelikon.example");
inline const QString kPassword = QStringLiteral("demo");

// Puts a message off in `book` as the send dialog does; returns its id.
inline int schedule(ContactBook& book, const QString& typed, const QDateTime& due) {
    // No clock is passed in, so a due time already past is accepted here; the tests of overdue
    // messages rely on that. The `false` leaves transliteration off.
    const ScheduledMessage message = scheduleMessage(
        {test::twoClients(), typed, false, kLogin, kPassword, QStringLiteral("Pelikon")}, due);
    // This marks the test as failed but lets it go on, and 0 is then returned in place of an id.
    EXPECT_EQ(message.problem, QString());
    return message.entry ? Outbox(book).add(*message.entry) : 0;
}

// The ids come in the order of the message's parts. A message that is not in the book gives an
// empty list, on which the callers' at(0) throws instead of reading past the end.
inline std::vector<int> partIds(ContactBook& book, int id) {
    std::vector<int> ids;
    if (const auto entry = Outbox(book).entry(id))
        for (const OutboxPart& part : entry->parts) ids.push_back(part.id);
    return ids;
}

// Lets events run until `done` holds, five seconds at most.
inline bool waitFor(const std::function<bool()>& done) {
    // 500 waits of 10 ms make the five seconds. The condition is tried before the first wait and
    // once more at the end, so it must be harmless to call repeatedly.
    for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
    return done();
}

// The send requests the gateway received, sign-ins and sender lists aside.
inline int sendRequests(const emulator::GatewayEmulator& gateway) {
    int sends = 0;
    // Only a send carries "msg"; has_value() adds 1 for such a request and 0 for another. Refused
    // sends count as well, since the gateway did receive them.
    for (const auto& request : gateway.requests()) sends += request.param("msg").has_value();
    return sends;
}

// The boxes' texts for a failure message.
inline std::string texts(const QList<BoxRequest>& boxes) {
    QStringList found;
    for (const BoxRequest& box : boxes) found << box.text;
    return found.join(u'\n').toStdString();
}

class OutboxWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid zone or folder.
        ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
        ASSERT_TRUE(data.isValid());
        book.open(data.filePath(QStringLiteral("pelko.lst")));
        gateway.start();
        runner = std::make_unique<OutboxRunner>(
            book, client,
            [this] {
                // Asked for through a callback and not taken from `account`, so the runner can
                // send although nobody is signed in there.
                return OutboxAccount{QString::fromStdString(gateway.baseUrl()), kLogin, kPassword};
            },
            clock);
        window = std::make_unique<OutboxWindow>(book, *runner, clock, account);
    }

    int schedule(const QString& typed, const QDateTime& due) {
        // The qualification is needed: inside the class the plain name finds this method, not the
        // function of the namespace.
        return test::schedule(book, typed, due);
    }
    OutboxEntry stored(int id) {
        // ASSERT cannot be used in a function that returns a value. A missing message is reported
        // and an empty entry returned, so the checks that follow fail without reading an empty
        // optional.
        const std::optional<OutboxEntry> entry = Outbox(book).entry(id);
        EXPECT_TRUE(entry.has_value()) << "message " << id << " is gone";
        return entry.value_or(OutboxEntry{});
    }
    // A message whose first request went out and whose second the gateway refused.
    int partlySent() {
        // Due at 11:00 tomorrow. {имя} makes the texts differ, which gives the two parts needed
        // for one to succeed and the other to fail.
        const int id = test::schedule(book, QStringLiteral("{имя}, скидка для вас!"),
                                      tenTomorrow.addSecs(3600));
        const std::vector<int> parts = partIds(book, id);
        EXPECT_EQ(parts.size(), 2u);
        Outbox outbox(book);
        EXPECT_TRUE(outbox.beginPart(id, parts.at(0)));
        outbox.partSent(id, parts.at(0), {});
        EXPECT_TRUE(outbox.beginPart(id, parts.at(1)));
        outbox.partRefused(id, parts.at(1), QStringLiteral("Недостаточно средств"));
        return id;
    }

    QTreeWidget& list() { return *control<QTreeWidget>(*window, "Entries"); }
    QPushButton& button(const char* name) { return *control<QPushButton>(*window, name); }
    // Rows are found by the message id kept in the first column's user data, so the order of the
    // list does not matter. A message not listed gives nullptr.
    QTreeWidgetItem* row(int id) {
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            if (list().topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
                return list().topLevelItem(i);
        return nullptr;
    }
    QStringList cells(int id) {
        QStringList found;
        if (QTreeWidgetItem* item = row(id))
            for (int c = 0; c < list().columnCount(); ++c) found << item->text(c);
        return found;
    }
    void select(int id) {
        QTreeWidgetItem* item = row(id);
        // A failure here leaves only this helper; the test that called it goes on with the
        // selection it had.
        ASSERT_NE(item, nullptr) << "message " << id << " is not listed";
        list().setCurrentItem(item);
    }
    QStringList headers() {
        QStringList found;
        for (int c = 0; c < list().columnCount(); ++c) found << list().headerItem()->text(c);
        return found;
    }

    test::BoxRecorder boxes;
    // Declared before the book, so the folder is removed only after the book that lives in it is
    // destroyed.
    QTemporaryDir data;
    ContactBook book;
    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{test::withoutPauses()};
    QDateTime now{QDate(2026, 12, 16), QTime(23, 40), kBerlin};
    // Reads `now` on each call: a test moves time for the runner and the window together by
    // assigning to `now`.
    Clock clock{[this] { return now.toUTC(); }, kBerlin};
    const QDateTime tenTomorrow{QDate(2026, 12, 17), QTime(10, 0), kBerlin};
    ValuesInEffect values;
    Account account{values};  // signed in as nobody until a test says so
    // The runner and the window come last so that they are destroyed first, the window before the
    // runner it was given, and both before the book, client and account.
    std::unique_ptr<OutboxRunner> runner;
    std::unique_ptr<OutboxWindow> window;
};

}  // namespace pelikon::test
