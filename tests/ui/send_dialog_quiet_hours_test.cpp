// The send dialog in quiet hours: a mailing started by hand asks once (send now, put it off until
// they end, or cancel), a message to one person goes as before, and "Отправить позже..." given a
// time inside them offers their end. The quiet hours here are the two hours around now.
#include <QDateTimeEdit>
#include <QToolButton>

#include "base/settings_table.h"
#include "messaging/core/outbox.h"
#include "messaging/core/quiet_hours.h"
#include "messaging/ui/send_time_dialog.h"
#include "support/modal.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

// The quiet hours and a group of two are stored before the test body runs, so the dialog meets
// them already in force. The group has two people because it is a mailing that raises the
// question.
class SendDialogQuietHoursTest : public test::SendDialogTest {
  protected:
    void SetUp() override {
        const QTime now = QTime::currentTime();
        // Both bounds are cut to whole minutes: at 14:25:40 the quiet hours run from 13:25 to
        // 15:25. QTime::addSecs wraps at midnight, so at 23:30 they run from 22:30 to 00:30 of the
        // next day.
        quiet_ = {true, QTime(now.addSecs(-3600).hour(), now.addSecs(-3600).minute()),
                  QTime(now.addSecs(3600).hour(), now.addSecs(3600).minute())};
        writeQuietHours(store_, quiet_);
        group_ = add(0, QStringLiteral("Клиенты"));
        add(group_, QStringLiteral("Анна"), QStringLiteral("79001110001"));
        add(group_, QStringLiteral("Борис"), QStringLiteral("79001110002"));
    }

    // Worked out from the present moment at every call, as a full date and time, so an end that
    // falls after midnight compares as tomorrow's.
    QDateTime end() const { return quiet_.endAfter(QDateTime::currentDateTime(), Clock{}); }
    QToolButton& sendLaterButton() {
        return *test::control<QToolButton>(*dialog_, "SendLaterButton");
    }

    QuietHours quiet_;
    int group_ = 0;
};

TEST_F(SendDialogQuietHoursTest, AMailingStartedByHandAsksOnce) {
    struct Case {
        const char* what;
        BoxAnswer answer;
        std::size_t sent;
        std::size_t putOff;
        bool closed;
    };
    const Case cases[] = {
        {"send now", BoxAnswer::Yes, 1, 0, true},
        {"put off until they end", BoxAnswer::No, 0, 1, true},
        {"cancel", BoxAnswer::Cancel, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outbox lives in the book and outlasts a case: the entry put off by the second case
        // would be counted in the third, which expects none.
        for (const OutboxEntry& entry : Outbox(book_).entries()) Outbox(book_).cancel(entry.id);
        server_.clearRecord();
        boxes_.boxes.clear();
        boxes_.answer = c.answer;
        prepareFor(group_);
        // Shown explicitly because the case before hid it, and the visibility check below needs a
        // dialog that was open.
        dialog_->show();
        send(QStringLiteral("Скидки"));
        ASSERT_FALSE(boxes_.boxes.isEmpty());
        // The question comes first; a send that goes through may add its report after it.
        const BoxRequest& question = boxes_.boxes.front();
        EXPECT_EQ(question.buttons, BoxButtons::YesNoCancel);
        EXPECT_TRUE(question.text.contains(quietHoursNowText(quiet_)))
            << question.text.toStdString();
        EXPECT_EQ(question.yesText, QStringLiteral("Отправить сейчас"));
        EXPECT_EQ(question.noText,
                  QStringLiteral("Отложить до %1").arg(end().toString(QStringLiteral("HH:mm"))));
        // This counts requests, not people: a group goes out as one request carrying both numbers,
        // hence 1 for two contacts.
        EXPECT_EQ(test::sentNumbers(server_).size(), c.sent);
        const std::vector<OutboxEntry> waiting = Outbox(book_).entries();
        ASSERT_EQ(waiting.size(), c.putOff);
        if (c.putOff) {
            EXPECT_EQ(waiting[0].due, end());
        }
        EXPECT_EQ(dialog_->isVisible(), !c.closed);
        dialog_->hide();
    }
}

TEST_F(SendDialogQuietHoursTest, AMessageToOnePersonGoesWithoutAQuestion) {
    // The contact sits in the same group, but its own id is handed over, not the group's, so this
    // is a message to one person.
    prepareFor(add(group_, QStringLiteral("Вера"), QStringLiteral("79001110003")));
    send(QStringLiteral("Ваш заказ готов"));
    EXPECT_EQ(test::sentNumbers(server_), std::vector<std::string>{"79001110003,"});
    // Other boxes may appear, such as the report of the send; only the three-button question must
    // not.
    for (const BoxRequest& box : boxes_.boxes) EXPECT_NE(box.buttons, BoxButtons::YesNoCancel);
}

TEST_F(SendDialogQuietHoursTest, ATimeInsideThemIsOfferedTheirEnd) {
    prepareFor(group_);
    test::paste(editor(), QStringLiteral("Скидки"));
    boxes_.answer = BoxAnswer::Yes;
    // Half an hour ahead lies inside quiet hours that end about an hour from now: 14:55 against
    // 15:25.
    const QDateTime inside = QDateTime::currentDateTime().addSecs(30 * 60);
    // The click blocks while the time dialog is open, so the second function fills it in from
    // within; the result tells whether the dialog appeared.
    const bool asked = test::inModal<SendTimeDialog>(
        [&] { sendLaterButton().click(); },
        [&](SendTimeDialog& when) {
            auto* edit = test::control<QDateTimeEdit>(when, "When");
            edit->setDate(inside.date());
            edit->setTime(QTime(inside.time().hour(), inside.time().minute()));
            test::control<QPushButton>(when, "ScheduleButton")->click();
        });
    ASSERT_TRUE(asked);
    ASSERT_FALSE(boxes_.boxes.isEmpty());
    EXPECT_TRUE(boxes_.boxes.front().text.contains(QStringLiteral("попадает в тихие часы")))
        << boxes_.boxes.front().text.toStdString();
    const std::vector<OutboxEntry> waiting = Outbox(book_).entries();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].due, end());
    EXPECT_TRUE(test::sentNumbers(server_).empty());
}

}  // namespace
}  // namespace pelikon
