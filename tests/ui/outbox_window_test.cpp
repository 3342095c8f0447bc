// The outbox's window over a real book in a temporary folder, sending to the gateway emulator on
// 127.0.0.1 with a clock the test sets: what it lists, and cancelling, editing and sending now.
#include "messaging/ui/outbox_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "messaging/core/outbox.h"
#include "messaging/core/send_operation.h"
#include "messaging/ui/outbox_edit_dialog.h"
#include "outbox_window_fixture.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/people.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::kBerlin;
using test::OutboxWindowTest;
using test::partIds;
using test::sendRequests;
using test::texts;
using test::waitFor;

TEST_F(OutboxWindowTest, ListsWhatWaitsWithItsStateAndOffersWhatEachStateAllows) {
    // The line break is there on purpose: the list has to show the text on one line, with a space
    // in its place.
    const int waiting = schedule(QStringLiteral("Распродажа\nзавтра в 10:00!"), tenTomorrow);
    const int unknown = schedule(QStringLiteral("Новый каталог"), tenTomorrow.addDays(1));
    Outbox(book).beginPart(unknown, partIds(book, unknown).at(0));
    // An outcome is recorded only after beginPart, here and in the messages below, which is the
    // order a real send goes through.
    Outbox(book).partUnknown(unknown, partIds(book, unknown).at(0),
                             QStringLiteral("Ответ потерян"));
    const int partly = partlySent();
    const int sent = schedule(QStringLiteral("Уже ушло"), tenTomorrow);
    Outbox(book).beginPart(sent, partIds(book, sent).at(0));
    Outbox(book).partSent(sent, partIds(book, sent).at(0), {});
    // Begun and left without an outcome, so it stays Sending for the rest of the test.
    const int sending = schedule(QStringLiteral("Уходит"), tenTomorrow);
    Outbox(book).beginPart(sending, partIds(book, sending).at(0));

    // Shown only now because the window reads the book when it opens; messages put straight into
    // the book later would not be listed yet.
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Запланированные сообщения"));
    EXPECT_EQ(headers(),
              (QStringList{QStringLiteral("Время"), QStringLiteral("Кому"), QStringLiteral("Текст"),
                           QStringLiteral("SMS"), QStringLiteral("Состояние")}));
    // Five messages were made, one for each state; the one fully sent drops out.
    ASSERT_EQ(list().topLevelItemCount(), 4) << "a sent message is no longer listed";
    EXPECT_EQ(row(sent), nullptr);
    // The 2 in the SMS column is one SMS for each of two clients: the text has 26 characters, and
    // a Cyrillic SMS holds 70.
    EXPECT_EQ(cells(waiting),
              (QStringList{QStringLiteral("17.12.2026 10:00"), test::twoClients().caption,
                           QStringLiteral("Распродажа завтра в 10:00!"), QStringLiteral("2"),
                           QStringLiteral("Ожидает")}));
    EXPECT_EQ(cells(unknown).at(4), QStringLiteral("Результат неизвестен"));
    EXPECT_EQ(cells(partly).at(4),
              QStringLiteral("Не отправлено: Недостаточно средств (отправлено 1 из 2)"));
    // Two wait for the user, the unknown one and the partly sent one. The message being sent is in
    // neither number.
    EXPECT_EQ(control<QLabel>(*window, "WaitingLabel")->text(),
              QStringLiteral("Ожидают отправки: 1; ждут вашего решения: 2"));

    // Each button as the selected message allows; a grey one says why in its tool tip.
    const auto expect = [this](const char* name, bool enabled, const char* why) {
        // The reason is compared only for a disabled button; an enabled one must have no tool tip
        // at all, so an old reason left behind fails as well.
        EXPECT_EQ(button(name).isEnabled(), enabled) << name;
        EXPECT_TRUE(enabled ? button(name).toolTip().isEmpty()
                            : button(name).toolTip().contains(QString::fromUtf8(why)))
            << name << ": " << button(name).toolTip().toStdString();
    };
    struct Case {
        int id;
        bool edit, sendNow, cancel;
    };
    // Only a message none of which has gone out can be edited. An unknown or partly sent one can
    // still be sent or cancelled, and one on its way allows nothing.
    for (const Case& c : {Case{waiting, true, true, true}, Case{unknown, false, true, true},
                          Case{partly, false, true, true}, Case{sending, false, false, false}}) {
        SCOPED_TRACE(cells(c.id).join(u'|').toStdString());
        select(c.id);
        expect("EditButton", c.edit, "изменить его нельзя");
        expect("SendNowButton", c.sendNow, "отправляется прямо сейчас");
        expect("CancelButton", c.cancel, "Отменить его уже нельзя");
    }
    // This clears the selection but not the tree's current item, so the buttons have to go by what
    // is selected.
    list().clearSelection();
    for (const char* name : {"EditButton", "SendNowButton", "CancelButton"})
        expect(name, false, "Выберите сообщение");
}

TEST_F(OutboxWindowTest, FollowsTheRunnerAsItSends) {
    const int id = schedule(QStringLiteral("Распродажа завтра в 10:00!"), tenTomorrow);
    window->show();
    ASSERT_NE(row(id), nullptr);
    // Thirty seconds late is still in time, so check() sends it without asking.
    now = tenTomorrow.addSecs(30);
    runner->check();
    // No waiting: check() has finished the send by the time it returns, and the window must have
    // followed by then too.
    EXPECT_EQ(gateway.messages().size(), 1u);
    EXPECT_EQ(row(id), nullptr) << "the window did not follow the runner";
    // With nothing left to decide, the second half of the label is gone.
    EXPECT_EQ(control<QLabel>(*window, "WaitingLabel")->text(),
              QStringLiteral("Ожидают отправки: 0"));
}

TEST_F(OutboxWindowTest, CancelAsksFirstAndRemovesOnlyOnYes) {
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        const bool yes = answer == BoxAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        // The message from the No pass is still listed during the Yes pass with the same text and
        // time, so the rows are told apart by id.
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
        // The book and the list must agree: both keep the message after No and both lose it after
        // Yes.
        EXPECT_EQ(Outbox(book).entry(id).has_value(), !yes);
        EXPECT_EQ(row(id) != nullptr, !yes);
    }
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(OutboxWindowTest, CancelOfAMessageOnItsWaySaysSoAndKeepsIt) {
    const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
    window->show();
    select(id);
    // The window still shows the message as waiting, so the click gets through to the question.
    ASSERT_TRUE(button("CancelButton").isEnabled());
    // The runner takes it between the listing and the answer.
    boxes.answer = BoxAnswer::Yes;
    Outbox(book).beginPart(id, partIds(book, id).at(0));
    button("CancelButton").click();
    // The first box is the question, the second the refusal. The Yes comes too late, so cancelling
    // has to go by the state in the book and not by the one listed.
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
    // inModal runs the first function to open the dialog and the second while it is open, and
    // tells whether it opened at all. Without the check on `opened`, a dialog that did not appear
    // would skip the checks inside unnoticed.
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
    // What was typed in the dialog is Berlin time, the zone of the window's clock.
    EXPECT_EQ(edited.due, QDateTime(QDate(2026, 12, 18), QTime(9, 30), kBerlin));
    EXPECT_EQ(edited.typed, QStringLiteral("Распродажа послезавтра"));
    EXPECT_TRUE(edited.translit);
    // The dialog has no field for the recipients; rebuilding the message must carry them over.
    EXPECT_EQ(edited.numbers,
              (QStringList{QStringLiteral("79161112233"), QStringLiteral("79031112233")}));
    // The new text has no placeholder, so it is the same for both clients and one request is
    // enough.
    ASSERT_EQ(edited.parts.size(), 1u);
    // The request carries the new text as it will go: transliterated.
    EXPECT_EQ(
        edited.parts[0].message,
        planSend({test::twoClients(), QStringLiteral("Распродажа послезавтра"), true, {}, {}, {}})
            .request.message);
    // The list shows the text as typed in Cyrillic, although the request holds it transliterated.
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
    // The first time is exactly `now`, so the present minute already counts as past. The second
    // does not exist: on 28 March 2027 Berlin clocks jump from 02:00 to 03:00. The third time is
    // fine, so only the placeholder can be the problem.
    const Case cases[] = {
        {"Распродажа", QDate(2026, 12, 16), QTime(23, 40), "уже прошло"},
        {"Распродажа", QDate(2027, 3, 28), QTime(2, 30), "часы переводятся"},
        {"Привет, {фамилия}", QDate(2026, 12, 17), QTime(11, 0), "{фамилия}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        boxes.boxes.clear();
        // Stays false if the dialog does not open, so the result of inModal needs no check of its
        // own.
        bool stayed = false;
        test::inModal<OutboxEditDialog>(
            [&] { button("EditButton").click(); },
            [&](OutboxEditDialog& dialog) {
                auto* when = control<QDateTimeEdit>(dialog, "When");
                when->setDate(c.date);
                when->setTime(c.time);
                control<QPlainTextEdit>(dialog, "Text")->setPlainText(QString::fromUtf8(c.text));
                control<QPushButton>(dialog, "SaveButton")->click();
                // Read right after the click, while still inside the dialog's loop; a successful
                // save would have closed it by then.
                stayed = dialog.isVisible();
            });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8(c.problem)))
            << boxes.boxes[0].text.toStdString();
        // Nothing of the failed attempt may be stored, neither the time nor the text. This also
        // lets the next case start from the same message.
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
            // The dialog was opened while editing was still allowed, so saving has to look at the
            // state again before it writes.
            control<QPushButton>(dialog, "SaveButton")->click();
        });
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("изменить его нельзя")))
        << boxes.boxes[0].text.toStdString();
    // Replacing the text now would make the book disagree with the request that is already out.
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
    // The empty function above is there only because inModal needs one; it would run if the dialog
    // did open.
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("изменить его нельзя")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(stored(id).typed, QStringLiteral("{имя}, скидка для вас!"));
}

TEST_F(OutboxWindowTest, SendNowOnAnOverdueMessageWaitsAtNowThenGoesOnce) {
    // Due at 20:40, three hours before `now`. That is too late to go by itself, so check() marks
    // it Overdue and sends nothing.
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
    // Moving the time to `now` is what keeps the runner from finding it overdue again: it is due
    // at 23:40 and no longer late.
    EXPECT_EQ(stored(id).due, now);
    EXPECT_EQ(cells(id).at(4), QStringLiteral("Ожидает"));

    ASSERT_TRUE(waitFor([&] { return stored(id).state == OutboxState::Sent; }));
    // Some more time after the send, in which a second request would arrive and spoil the count.
    QTest::qWait(50);
    EXPECT_EQ(sendRequests(gateway), 1);
    EXPECT_EQ(row(id), nullptr);
}

// "Отправить сейчас" asks first, then sends at once: a message that waits for its time (the
// user changed their mind), or one whose outcome is unknown, where the question warns that the
// customers may get it twice and tells the balance to check.
TEST_F(OutboxWindowTest, SendNowAsksThenGoesAtOnce) {
    // The fixture's account is signed in as nobody. The question about an unknown outcome names
    // the balance, so there has to be one, 147 here.
    values.setLogin(QStringLiteral("demo@pelikon.example"));
    account.signedIn(QStringLiteral("demo@pelikon.example"), 147);
    struct Case {
        const char* what;
        bool unknown;  // its outcome is unknown, else it waits for its time
        QStringList told;
        OutboxState stays;
    };
    // A waiting message is asked about with its planned time, an unknown one with the risk of a
    // double delivery and the balance. `stays` is the state that must remain after No.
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
            // Each of the four passes has its own message. Those left by a No are due tomorrow or
            // unknown, so the runner does not take them and the count of sends stays right.
            const int id = schedule(QStringLiteral("Распродажа"), tenTomorrow);
            if (c.unknown) {
                Outbox(book).beginPart(id, partIds(book, id).at(0));
                Outbox(book).partUnknown(id, partIds(book, id).at(0),
                                         QStringLiteral("Ответ потерян"));
            }
            // Drops the send of an earlier Yes, which would otherwise be counted again below.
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
                // As with an overdue message, sending now moves the due time to `now`; the request
                // itself may follow only while events run, hence the wait.
                EXPECT_EQ(stored(id).due, now);
                EXPECT_TRUE(waitFor([&] { return stored(id).state == OutboxState::Sent; }));
                EXPECT_EQ(sendRequests(gateway), 1);
            } else {
                QTest::qWait(50);
                EXPECT_EQ(stored(id).state, c.stays);
                // After No the planned time must be untouched as well, or the message would go at
                // the wrong moment later.
                EXPECT_EQ(stored(id).due, tenTomorrow);
                EXPECT_EQ(sendRequests(gateway), 0);
            }
        }
    }
}

}  // namespace
}  // namespace pelikon
