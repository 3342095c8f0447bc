// The outbox's windows over a real book in a temporary folder, sending to the gateway emulator on
// 127.0.0.1 with a clock the test sets; and the program's start with messages left by a run
// before: an interrupted send is told and never repeated, an overdue one waits for the answer.
#include "messaging/ui/outbox_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "app/program_windows.h"
#include "app/scheduled_sending.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_operation.h"
#include "messaging/ui/outbox_edit_dialog.h"
#include "messaging/ui/send_time_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/people.h"
#include "support/program_harness.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;

const QTimeZone kBerlin("Europe/Berlin");
const QString kLogin = QStringLiteral("demo@pelikon.example");
const QString kPassword = QStringLiteral("demo");

// Puts a message off in `book` as the send dialog does; returns its id.
int schedule(ContactBook& book, const QString& typed, const QDateTime& due) {
    const ScheduledMessage message = scheduleMessage(
        {test::twoClients(), typed, false, kLogin, kPassword, QStringLiteral("Pelikon")}, due);
    EXPECT_EQ(message.problem, QString());
    return message.entry ? Outbox(book).add(*message.entry) : 0;
}

std::vector<int> partIds(ContactBook& book, int id) {
    std::vector<int> ids;
    if (const auto entry = Outbox(book).entry(id))
        for (const OutboxPart& part : entry->parts) ids.push_back(part.id);
    return ids;
}

// Lets events run until `done` holds, five seconds at most.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
    return done();
}

// The send requests the gateway received, sign-ins and sender lists aside.
int sendRequests(const emulator::GatewayEmulator& gateway) {
    int sends = 0;
    for (const auto& request : gateway.requests()) sends += request.param("msg").has_value();
    return sends;
}

// The boxes' texts for a failure message.
std::string texts(const QList<BoxRequest>& boxes) {
    QStringList found;
    for (const BoxRequest& box : boxes) found << box.text;
    return found.join(u'\n').toStdString();
}

class OutboxWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
        ASSERT_TRUE(data.isValid());
        book.open(data.filePath(QStringLiteral("pelko.lst")));
        gateway.start();
        runner = std::make_unique<OutboxRunner>(
            book, client,
            [this] {
                return OutboxAccount{QString::fromStdString(gateway.baseUrl()), kLogin, kPassword};
            },
            clock);
        window = std::make_unique<OutboxWindow>(book, *runner, clock, account);
    }

    int schedule(const QString& typed, const QDateTime& due) {
        return pelikon::schedule(book, typed, due);
    }
    OutboxEntry stored(int id) {
        const std::optional<OutboxEntry> entry = Outbox(book).entry(id);
        EXPECT_TRUE(entry.has_value()) << "message " << id << " is gone";
        return entry.value_or(OutboxEntry{});
    }
    // A message whose first request went out and whose second the gateway refused.
    int partlySent() {
        const int id = pelikon::schedule(book, QStringLiteral("{имя}, скидка для вас!"),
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
        ASSERT_NE(item, nullptr) << "message " << id << " is not listed";
        list().setCurrentItem(item);
    }
    QStringList headers() {
        QStringList found;
        for (int c = 0; c < list().columnCount(); ++c) found << list().headerItem()->text(c);
        return found;
    }

    test::BoxRecorder boxes;
    QTemporaryDir data;
    ContactBook book;
    emulator::GatewayEmulator gateway{test::quietDemo()};
    GatewayClient client{[] {
        GatewayClient::Options options;
        options.pauseAfterFailure = std::chrono::milliseconds(0);
        return options;
    }()};
    QDateTime now{QDate(2026, 12, 16), QTime(23, 40), kBerlin};
    Clock clock{[this] { return now.toUTC(); }, kBerlin};
    const QDateTime tenTomorrow{QDate(2026, 12, 17), QTime(10, 0), kBerlin};
    ValuesInEffect values;
    Account account{values};  // signed in as nobody until a test says so
    std::unique_ptr<OutboxRunner> runner;
    std::unique_ptr<OutboxWindow> window;
};

TEST_F(OutboxWindowTest, ListsWhatWaitsWithItsStateAndOffersWhatEachStateAllows) {
    const int waiting = schedule(QStringLiteral("Распродажа\nзавтра в 10:00!"), tenTomorrow);
    const int unknown = schedule(QStringLiteral("Новый каталог"), tenTomorrow.addDays(1));
    Outbox(book).beginPart(unknown, partIds(book, unknown).at(0));
    Outbox(book).partUnknown(unknown, partIds(book, unknown).at(0),
                             QStringLiteral("Ответ потерян"));
    const int partly = partlySent();
    const int sent = schedule(QStringLiteral("Уже ушло"), tenTomorrow);
    Outbox(book).beginPart(sent, partIds(book, sent).at(0));
    Outbox(book).partSent(sent, partIds(book, sent).at(0), {});
    const int sending = schedule(QStringLiteral("Уходит"), tenTomorrow);
    Outbox(book).beginPart(sending, partIds(book, sending).at(0));

    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Запланированные сообщения"));
    EXPECT_EQ(headers(),
              (QStringList{QStringLiteral("Время"), QStringLiteral("Кому"), QStringLiteral("Текст"),
                           QStringLiteral("SMS"), QStringLiteral("Состояние")}));
    ASSERT_EQ(list().topLevelItemCount(), 4) << "a sent message is no longer listed";
    EXPECT_EQ(row(sent), nullptr);
    EXPECT_EQ(cells(waiting),
              (QStringList{QStringLiteral("17.12.2026 10:00"), test::twoClients().caption,
                           QStringLiteral("Распродажа завтра в 10:00!"), QStringLiteral("2"),
                           QStringLiteral("Ожидает")}));
    EXPECT_EQ(cells(unknown).at(4), QStringLiteral("Результат неизвестен"));
    EXPECT_EQ(cells(partly).at(4),
              QStringLiteral("Не отправлено: Недостаточно средств (отправлено 1 из 2)"));
    EXPECT_EQ(control<QLabel>(*window, "WaitingLabel")->text(),
              QStringLiteral("Ожидают отправки: 1; ждут вашего решения: 2"));

    // Each button as the selected message allows; a grey one says why in its tool tip.
    const auto expect = [this](const char* name, bool enabled, const char* why) {
        EXPECT_EQ(button(name).isEnabled(), enabled) << name;
        EXPECT_TRUE(enabled ? button(name).toolTip().isEmpty()
                            : button(name).toolTip().contains(QString::fromUtf8(why)))
            << name << ": " << button(name).toolTip().toStdString();
    };
    struct Case {
        int id;
        bool edit, sendNow, cancel;
    };
    for (const Case& c : {Case{waiting, true, true, true}, Case{unknown, false, true, true},
                          Case{partly, false, true, true}, Case{sending, false, false, false}}) {
        SCOPED_TRACE(cells(c.id).join(u'|').toStdString());
        select(c.id);
        expect("EditButton", c.edit, "изменить его нельзя");
        expect("SendNowButton", c.sendNow, "отправляется прямо сейчас");
        expect("CancelButton", c.cancel, "Отменить его уже нельзя");
    }
    list().clearSelection();
    for (const char* name : {"EditButton", "SendNowButton", "CancelButton"})
        expect(name, false, "Выберите сообщение");
}

TEST_F(OutboxWindowTest, FollowsTheRunnerAsItSends) {
    const int id = schedule(QStringLiteral("Распродажа завтра в 10:00!"), tenTomorrow);
    window->show();
    ASSERT_NE(row(id), nullptr);
    now = tenTomorrow.addSecs(30);
    runner->check();
    EXPECT_EQ(gateway.messages().size(), 1u);
    EXPECT_EQ(row(id), nullptr) << "the window did not follow the runner";
    EXPECT_EQ(control<QLabel>(*window, "WaitingLabel")->text(),
              QStringLiteral("Ожидают отправки: 0"));
}

TEST_F(OutboxWindowTest, CancelAsksFirstAndRemovesOnlyOnYes) {
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        const bool yes = answer == BoxAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
        window->close();  // opened again, it lists what was added meanwhile
        window->show();
        select(id);
        boxes.boxes.clear();
        boxes.answer = answer;
        button("CancelButton").click();
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("17.12.2026 10:00")))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(Outbox(book).entry(id).has_value(), !yes);
        EXPECT_EQ(row(id) != nullptr, !yes);
    }
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(OutboxWindowTest, CancelOfAMessageOnItsWaySaysSoAndKeepsIt) {
    const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
    window->show();
    select(id);
    ASSERT_TRUE(button("CancelButton").isEnabled());
    // The runner takes it between the listing and the answer.
    boxes.answer = BoxAnswer::Yes;
    Outbox(book).beginPart(id, partIds(book, id).at(0));
    button("CancelButton").click();
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].icon, BoxIcon::Warning);
    EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("отправляется")))
        << boxes.boxes[1].text.toStdString();
    EXPECT_EQ(stored(id).state, OutboxState::Sending);
}

TEST_F(OutboxWindowTest, EditChangesTimeTextAndTransliterationForTheSameRecipients) {
    const int id = schedule(QStringLiteral("Распродажа завтра"), tenTomorrow);
    window->show();
    select(id);
    const bool opened = test::inModal<OutboxEditDialog>(
        [&] { button("EditButton").click(); },
        [&](OutboxEditDialog& dialog) {
            auto* when = control<QDateTimeEdit>(dialog, "When");
            EXPECT_EQ(when->date(), QDate(2026, 12, 17));
            EXPECT_EQ(when->time(), QTime(10, 0));
            auto* text = control<QPlainTextEdit>(dialog, "Text");
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Распродажа завтра"));
            EXPECT_EQ(control<QLabel>(dialog, "TextLabel")->buddy(), text);
            EXPECT_EQ(control<QLabel>(dialog, "WhenLabel")->buddy(), when);
            when->setDate(QDate(2026, 12, 18));
            when->setTime(QTime(9, 30));
            text->setPlainText(QStringLiteral("Распродажа послезавтра"));
            control<QCheckBox>(dialog, "Translit")->setChecked(true);
            control<QPushButton>(dialog, "SaveButton")->click();
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(boxes.boxes.isEmpty()) << texts(boxes.boxes);

    const OutboxEntry edited = stored(id);
    EXPECT_EQ(edited.due, QDateTime(QDate(2026, 12, 18), QTime(9, 30), kBerlin));
    EXPECT_EQ(edited.typed, QStringLiteral("Распродажа послезавтра"));
    EXPECT_TRUE(edited.translit);
    EXPECT_EQ(edited.numbers,
              (QStringList{QStringLiteral("79161112233"), QStringLiteral("79031112233")}));
    ASSERT_EQ(edited.parts.size(), 1u);
    // The request carries the new text as it will go: transliterated.
    EXPECT_EQ(
        edited.parts[0].message,
        planSend({test::twoClients(), QStringLiteral("Распродажа послезавтра"), true, {}, {}, {}})
            .request.message);
    EXPECT_EQ(cells(id).mid(0, 3),
              (QStringList{QStringLiteral("18.12.2026 09:30"), test::twoClients().caption,
                           QStringLiteral("Распродажа послезавтра")}));
}

TEST_F(OutboxWindowTest, EditExplainsWhatCannotBeSavedAndKeepsTheDialogOpen) {
    const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
    window->show();
    select(id);
    struct Case {
        const char* text;
        QDate date;
        QTime time;
        const char* problem;
    };
    const Case cases[] = {
        {"Распродажа", QDate(2026, 12, 16), QTime(23, 40), "уже прошло"},
        {"Распродажа", QDate(2027, 3, 28), QTime(2, 30), "часы переводятся"},
        {"Привет, {фамилия}", QDate(2026, 12, 17), QTime(11, 0), "{фамилия}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        boxes.boxes.clear();
        bool stayed = false;
        test::inModal<OutboxEditDialog>(
            [&] { button("EditButton").click(); },
            [&](OutboxEditDialog& dialog) {
                auto* when = control<QDateTimeEdit>(dialog, "When");
                when->setDate(c.date);
                when->setTime(c.time);
                control<QPlainTextEdit>(dialog, "Text")->setPlainText(QString::fromUtf8(c.text));
                control<QPushButton>(dialog, "SaveButton")->click();
                stayed = dialog.isVisible();
            });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8(c.problem)))
            << boxes.boxes[0].text.toStdString();
        EXPECT_EQ(stored(id).due, tenTomorrow);
        EXPECT_EQ(stored(id).typed, QStringLiteral("Распродажа"));
    }
}

TEST_F(OutboxWindowTest, AMessageTakenWhileEditedIsNotChanged) {
    const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
    window->show();
    select(id);
    test::inModal<OutboxEditDialog>(
        [&] { button("EditButton").click(); },
        [&](OutboxEditDialog& dialog) {
            control<QPlainTextEdit>(dialog, "Text")->setPlainText(QStringLiteral("Другой текст"));
            // Its time comes meanwhile: the runner marks it on its way.
            Outbox(book).beginPart(id, partIds(book, id).at(0));
            control<QPushButton>(dialog, "SaveButton")->click();
        });
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("изменить его нельзя")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(stored(id).typed, QStringLiteral("Распродажа"));
    EXPECT_EQ(stored(id).state, OutboxState::Sending);
}

TEST_F(OutboxWindowTest, AMessagePartlySentCannotBeEdited) {
    const int id = partlySent();
    window->show();
    select(id);
    EXPECT_FALSE(button("EditButton").isEnabled());
    // A double click says why instead of opening the dialog.
    const bool opened = test::inModal<OutboxEditDialog>(
        [&] { Q_EMIT list().itemDoubleClicked(row(id), 0); }, [](OutboxEditDialog&) {});
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("изменить его нельзя")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(stored(id).typed, QStringLiteral("{имя}, скидка для вас!"));
}

TEST_F(OutboxWindowTest, SendNowOnAnOverdueMessageWaitsAtNowThenGoesOnce) {
    const int id = schedule(QStringLiteral("Распродажа"), now.addSecs(-3 * 3600));
    runner->check();
    ASSERT_EQ(stored(id).state, OutboxState::Overdue);
    ASSERT_TRUE(gateway.requests().empty());

    window->show();
    select(id);
    button("SendNowButton").click();
    EXPECT_TRUE(boxes.boxes.isEmpty()) << "an overdue message goes without a question";
    // The click itself only hands it back to the runner, at the time of now.
    EXPECT_EQ(stored(id).state, OutboxState::Waiting);
    EXPECT_EQ(stored(id).due, now);
    EXPECT_EQ(cells(id).at(4), QStringLiteral("Ожидает"));

    ASSERT_TRUE(waitFor([&] { return stored(id).state == OutboxState::Sent; }));
    QTest::qWait(50);
    EXPECT_EQ(sendRequests(gateway), 1);
    EXPECT_EQ(row(id), nullptr);
}

// "Отправить сейчас" asks first, then sends at once: a message that waits for its time (the
// user changed their mind), or one whose outcome is unknown, where the question warns that the
// customers may get it twice and tells the balance to check.
TEST_F(OutboxWindowTest, SendNowAsksThenGoesAtOnce) {
    values.setLogin(QStringLiteral("demo@pelikon.example"));
    account.signedIn(QStringLiteral("demo@pelikon.example"), 147);
    struct Case {
        const char* what;
        bool unknown;  // its outcome is unknown, else it waits for its time
        QStringList told;
        OutboxState stays;
    };
    const Case cases[] = {
        {"waiting", false, {QStringLiteral("17.12.2026 10:00")}, OutboxState::Waiting},
        {"outcome unknown",
         true,
         {QStringLiteral("дважды"), QStringLiteral("147 SMS")},
         OutboxState::Unknown},
    };
    for (const Case& c : cases) {
        for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
            const bool yes = answer == BoxAnswer::Yes;
            SCOPED_TRACE(std::string(c.what) + (yes ? ", yes" : ", no"));
            const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
            if (c.unknown) {
                Outbox(book).beginPart(id, partIds(book, id).at(0));
                Outbox(book).partUnknown(id, partIds(book, id).at(0),
                                         QStringLiteral("Ответ потерян"));
            }
            gateway.clearRecord();
            window->close();
            window->show();
            select(id);
            boxes.boxes.clear();
            boxes.answer = answer;
            button("SendNowButton").click();
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].buttons, BoxButtons::YesNo);
            for (const QString& part : c.told)
                EXPECT_TRUE(boxes.boxes[0].text.contains(part))
                    << boxes.boxes[0].text.toStdString();
            if (yes) {
                EXPECT_EQ(stored(id).due, now);
                EXPECT_TRUE(waitFor([&] { return stored(id).state == OutboxState::Sent; }));
                EXPECT_EQ(sendRequests(gateway), 1);
            } else {
                QTest::qWait(50);
                EXPECT_EQ(stored(id).state, c.stays);
                EXPECT_EQ(stored(id).due, tenTomorrow);
                EXPECT_EQ(sendRequests(gateway), 0);
            }
        }
    }
}

TEST_F(OutboxWindowTest, SendTimeDialogOffersTheNextFullHourAndNothingBeforeNow) {
    SendTimeDialog dialog(clock, {});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Отправить позже"));
    auto* when = control<QDateTimeEdit>(dialog, "When");
    EXPECT_EQ(control<QLabel>(dialog, "WhenLabel")->text(), QStringLiteral("Когда:"));
    EXPECT_EQ(control<QLabel>(dialog, "WhenLabel")->buddy(), when);
    EXPECT_EQ(when->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_TRUE(when->calendarPopup());
    EXPECT_EQ(when->date(), QDate(2026, 12, 17));
    EXPECT_EQ(when->time(), QTime(0, 0));
    EXPECT_EQ(when->minimumDate(), QDate(2026, 12, 16));
    // Earlier minutes of today pass while a later one is typed; only the days before are out.
    when->setDate(QDate(2026, 12, 15));
    EXPECT_EQ(when->date(), QDate(2026, 12, 16));
    EXPECT_EQ(control<QPushButton>(dialog, "ScheduleButton")->text(),
              QStringLiteral("Запланировать"));
    EXPECT_EQ(control<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("Отмена"));
}

// Typed section by section, a time passes through earlier ones: at 02:28, "02" of 02:30 is
// 02:00 first. The field keeps what is typed.
TEST_F(OutboxWindowTest, SendTimeDialogTakesAnyFutureMinuteTypedByHand) {
    now = QDateTime(QDate(2026, 12, 18), QTime(2, 28), kBerlin);
    struct Case {
        const char* hours;
        const char* minutes;
        QTime expected;
    };
    for (const Case& c : {Case{"02", "30", QTime(2, 30)}, Case{"02", "29", QTime(2, 29)},
                          Case{"14", "05", QTime(14, 5)}}) {
        SCOPED_TRACE(c.expected.toString().toStdString());
        std::optional<QDateTime> chosen;
        const bool opened = test::inModal<SendTimeDialog>(
            [&] { chosen = SendTimeDialog::askSendTime(nullptr, clock); },
            [&](SendTimeDialog& dialog) {
                auto* when = control<QDateTimeEdit>(dialog, "When");
                EXPECT_EQ(when->time(), QTime(3, 0)) << "the next full hour is offered";
                when->setFocus();
                when->setSelectedSection(QDateTimeEdit::HourSection);
                QTest::keyClicks(when, QString::fromLatin1(c.hours));
                when->setSelectedSection(QDateTimeEdit::MinuteSection);
                QTest::keyClicks(when, QString::fromLatin1(c.minutes));
                EXPECT_EQ(when->time().toString(), c.expected.toString());
                control<QPushButton>(dialog, "ScheduleButton")->click();
            });
        ASSERT_TRUE(opened);
        EXPECT_TRUE(boxes.boxes.isEmpty()) << texts(boxes.boxes);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->toString(Qt::ISODate),
                  QDateTime(now.date(), c.expected, kBerlin).toString(Qt::ISODate));
    }
}

TEST_F(OutboxWindowTest, SendTimeDialogReturnsTheTimeOnTheUsersClockOrExplainsWhyNot) {
    struct Case {
        QDate date;
        QTime time;
        const char* problem;  // none: accepted
    };
    const Case cases[] = {
        {QDate(2026, 12, 17), QTime(10, 0), nullptr},
        {QDate(2027, 7, 1), QTime(8, 15), nullptr},
        {QDate(2026, 12, 16), QTime(23, 40), "уже прошло"},
        {QDate(2027, 3, 28), QTime(2, 30), "часы переводятся"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + ' ' +
                     c.time.toString().toStdString());
        boxes.boxes.clear();
        std::optional<QDateTime> chosen;
        const bool opened = test::inModal<SendTimeDialog>(
            [&] { chosen = SendTimeDialog::askSendTime(nullptr, clock, tenTomorrow); },
            [&](SendTimeDialog& dialog) {
                auto* when = control<QDateTimeEdit>(dialog, "When");
                EXPECT_EQ(when->time(), QTime(10, 0)) << "the time offered first";
                when->setDate(c.date);
                when->setTime(c.time);
                control<QPushButton>(dialog, "ScheduleButton")->click();
            });
        ASSERT_TRUE(opened);
        if (c.problem) {
            EXPECT_FALSE(chosen.has_value());
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8(c.problem)))
                << boxes.boxes[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, QDateTime(c.date, c.time, kBerlin));
        }
    }
}

// The program as it starts over a book a run before left messages in.
class OutboxStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
        program.store().Write(settings::kLogin, kLogin);
        program.store().Write(settings::kPassword, kPassword);
        program.options().clock = Clock{[this] { return now.toUTC(); }, kBerlin};
    }

    // The book as the last run left it, before the program opens it.
    int leave(const QString& typed, const QDateTime& due, bool onItsWay) {
        ContactBook book;
        book.open(program.options().databasePath);
        const int id = schedule(book, typed, due);
        if (onItsWay) {
            EXPECT_TRUE(Outbox(book).beginPart(id, partIds(book, id).at(0)));
        }
        return id;
    }
    ProgramWindows& start() {
        ProgramWindows& windows = program.start();
        windows.start();
        control<QTimer>(windows.main(), "Loads")->stop();  // no start-up sign-in here
        return windows;
    }
    std::optional<OutboxEntry> stored(int id) { return Outbox(program.objects().book).entry(id); }

    test::ProgramHarness program;
    QDateTime now{QDate(2026, 12, 17), QTime(9, 0), kBerlin};
};

TEST_F(OutboxStartTest, AnInterruptedSendIsToldAndNeverRepeatedByItself) {
    const int id = leave(QStringLiteral("Распродажа"), now.addSecs(-60), /*onItsWay=*/true);
    ProgramWindows& windows = start();
    ASSERT_EQ(program.boxes().size(), 1);
    const BoxRequest notice = program.boxes()[0];
    EXPECT_EQ(notice.buttons, BoxButtons::Ok);
    EXPECT_TRUE(notice.text.contains(QStringLiteral("завершилась во время отправки")))
        << notice.text.toStdString();
    EXPECT_TRUE(
        notice.text.contains(QStringLiteral("17.12.2026 08:59 — ") + test::twoClients().caption))
        << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("Запланированные сообщения")))
        << notice.text.toStdString();

    // The first check and a later one pass it by.
    QTest::qWait(100);
    windows.scheduledSending().runner().check();
    EXPECT_TRUE(program.gateway().requests().empty());
    ASSERT_TRUE(stored(id).has_value());
    EXPECT_EQ(stored(id)->state, OutboxState::Unknown);

    // The tray and the tree menu open the one outbox window, which lists it.
    control<QAction>(windows.main(), "Outbox1")->trigger();
    control<QAction>(windows.main(), "Outbox2")->trigger();
    EXPECT_EQ(windows.main().findChildren<OutboxWindow*>().size(), 1);
    OutboxWindow* outbox = windows.dialogs().outbox;
    ASSERT_NE(outbox, nullptr);
    EXPECT_TRUE(outbox->isVisible());
    auto* list = control<QTreeWidget>(*outbox, "Entries");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("Результат неизвестен"));
    EXPECT_EQ(program.boxes().size(), 1);
}

TEST_F(OutboxStartTest, AMessageBetweenTwoRequestsGoesOnWithoutANotice) {
    // Left with its state on its way but no request out: nothing of it can have been lost.
    ContactBook book;
    book.open(program.options().databasePath);
    const int id = schedule(book, QStringLiteral("{имя}, скидка!"), now.addSecs(-60));
    const std::vector<int> parts = partIds(book, id);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_TRUE(Outbox(book).beginPart(id, parts[0]));
    Outbox(book).partSent(id, parts[0], {});
    ASSERT_EQ(Outbox(book).entry(id)->state, OutboxState::Sending);

    start();
    EXPECT_TRUE(program.boxes().isEmpty()) << texts(program.boxes());
    ASSERT_TRUE(waitFor([&] { return stored(id) && stored(id)->state == OutboxState::Sent; }));
    EXPECT_EQ(sendRequests(program.gateway()), 1) << "only the request not yet sent";
}

TEST_F(OutboxStartTest, AnOverdueMessageWaitsForTheAnswer) {
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        const bool yes = answer == BoxAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        program.gateway().clearRecord();
        program.boxes().clear();
        program.answerBoxesWith(answer);
        const int id = leave(yes ? QStringLiteral("Вчерашняя распродажа")
                                 : QStringLiteral("Позавчерашняя распродажа"),
                             now.addSecs(-2 * 3600), /*onItsWay=*/false);
        ProgramWindows& windows = start();

        ASSERT_TRUE(waitFor([&] { return !program.boxes().isEmpty(); }));
        const BoxRequest question = program.boxes()[0];
        EXPECT_EQ(question.buttons, BoxButtons::YesNo);
        EXPECT_TRUE(question.text.contains(QStringLiteral("17.12.2026 07:00 — ") +
                                           test::twoClients().caption))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QStringLiteral("Отправить его сейчас?")))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QStringLiteral("«Нет» удалит")))
            << question.text.toStdString();

        if (yes) {
            ASSERT_TRUE(
                waitFor([&] { return stored(id) && stored(id)->state == OutboxState::Sent; }));
            // The balance the main window shows follows the send.
            EXPECT_TRUE(waitFor([&] { return windows.objects().account.balance() == 98; }))
                << windows.objects().account.balance().value_or(-1);
            EXPECT_EQ(sendRequests(program.gateway()), 1);
            ASSERT_EQ(program.gateway().messages().size(), 1u);
            EXPECT_EQ(program.gateway().messages()[0].text, "Вчерашняя распродажа");
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(stored(id).has_value());
            EXPECT_TRUE(program.gateway().requests().empty());
        }
        EXPECT_EQ(program.boxes().size(), 1) << texts(program.boxes());
    }
}

TEST_F(OutboxStartTest, ARefusalIsToldAndTheMessageWaitsForTheUser) {
    program.options().main.trayAvailable = false;  // the notice is told in a box then
    program.gateway().setBalance(kLogin.toStdString(), 0);
    const int id = leave(QStringLiteral("Распродажа"), now.addSecs(-60), /*onItsWay=*/false);
    start();
    ASSERT_TRUE(waitFor([&] { return !program.boxes().isEmpty(); }));
    const BoxRequest notice = program.boxes()[0];
    EXPECT_EQ(notice.buttons, BoxButtons::Ok);
    EXPECT_TRUE(notice.text.startsWith(QStringLiteral("Запланированное сообщение на 17.12.2026 "
                                                      "08:59 (") +
                                       test::twoClients().caption))
        << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("Решите в окне"))) << notice.text.toStdString();
    ASSERT_TRUE(stored(id).has_value());
    EXPECT_EQ(stored(id)->state, OutboxState::Refused);
    EXPECT_EQ(sendRequests(program.gateway()), 1);
}

}  // namespace
}  // namespace pelikon
