// The "Отправить позже" dialog: the time it offers first, and the times it takes or refuses.
#include "messaging/ui/send_time_dialog.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>

#include "outbox_window_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::kBerlin;
using test::OutboxWindowTest;
using test::texts;

// Checks which time the dialog offers, how its field takes typed input, and what askSendTime()
// hands back. The first test builds the dialog and reads its controls; the others run it modally,
// one function making the blocking call while a second works the open dialog and presses its
// button. An accepted time comes back in the optional, a refused one leaves it empty and puts up
// one message box. The fixture's clock stands in for the present, late on 16 December 2026 unless
// a test sets now before opening the dialog.
TEST_F(OutboxWindowTest, SendTimeDialogOffersTheNextFullHourAndNothingBeforeNow) {
    // With no time passed in, the dialog works out its own offer.
    SendTimeDialog dialog(clock, {});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Отправить позже"));
    auto* when = control<QDateTimeEdit>(dialog, "When");
    EXPECT_EQ(control<QLabel>(dialog, "WhenLabel")->text(), QStringLiteral("Когда:"));
    EXPECT_EQ(control<QLabel>(dialog, "WhenLabel")->buddy(), when);
    EXPECT_EQ(when->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_TRUE(when->calendarPopup());
    // The next full hour is midnight, so the date moves on with it, while the earliest day allowed
    // is still the 16th.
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
    // Set before the dialog opens, since the offer of 03:00 is worked out from it.
    now = QDateTime(QDate(2026, 12, 18), QTime(2, 28), kBerlin);
    struct Case {
        const char* hours;
        const char* minutes;
        QTime expected;
    };
    // 02:29 is the very next minute after now, the closest time that must still be accepted.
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
                // The section is chosen explicitly, so the digits reach the minutes wherever the
                // cursor went after the hours.
                when->setSelectedSection(QDateTimeEdit::MinuteSection);
                QTest::keyClicks(when, QString::fromLatin1(c.minutes));
                // Read before the button is pressed, to tell a field that altered the input from a
                // dialog that returned something else.
                EXPECT_EQ(when->time().toString(), c.expected.toString());
                control<QPushButton>(dialog, "ScheduleButton")->click();
            });
        ASSERT_TRUE(opened);
        EXPECT_TRUE(boxes.boxes.isEmpty()) << texts(boxes.boxes);
        ASSERT_TRUE(chosen.has_value());
        // The ISO text carries seconds and the offset from UTC, so a right hour in the wrong zone
        // fails too.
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
    // The July date falls in summer time, unlike the December ones. 23:40 on the 16th is on a day
    // the field allows, so it is refused when the button is pressed. On 28 March 2027 Berlin's
    // clocks jump from 02:00 to 03:00, so 02:30 does not exist.
    const Case cases[] = {
        {QDate(2026, 12, 17), QTime(10, 0), nullptr},
        {QDate(2027, 7, 1), QTime(8, 15), nullptr},
        {QDate(2026, 12, 16), QTime(23, 40), "уже прошло"},
        {QDate(2027, 3, 28), QTime(2, 30), "часы переводятся"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + ' ' +
                     c.time.toString().toStdString());
        // The list of boxes is shared by all cases; emptied here, it shows what this one put up.
        boxes.boxes.clear();
        std::optional<QDateTime> chosen;
        const bool opened = test::inModal<SendTimeDialog>(
            [&] { chosen = SendTimeDialog::askSendTime(nullptr, clock, tenTomorrow); },
            [&](SendTimeDialog& dialog) {
                auto* when = control<QDateTimeEdit>(dialog, "When");
                // A time passed in takes the place of the next full hour.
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
            // QDateTime compares moments, so the July case also needs the summer offset to be
            // right.
            EXPECT_EQ(*chosen, QDateTime(c.date, c.time, kBerlin));
        }
    }
}

}  // namespace
}  // namespace pelikon
