// The send dialog's header tools against the gateway emulator on 127.0.0.1 and a real contact
// book in a temporary folder: their row in the header, "Отправить позже..." putting the message
// into the outbox, and the preview of a text every recipient gets alike.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>
#include <vector>

#include "messaging/core/outbox.h"
#include "messaging/core/send_request.h"
#include "messaging/core/translit.h"
#include "messaging/ui/preview_dialog.h"
#include "messaging/ui/send_time_dialog.h"
#include "send_dialog_extras_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::paste;
using test::SendDialogExtrasTest;

TEST_F(SendDialogExtrasTest, TheToolsSitRightAlignedInTheHeaderClearOfItsTexts) {
    prepareFor(generalGroup());
    QWidget& header = *control<QWidget>(*dialog_, "Shape1");
    QWidget& row = *control<QWidget>(header, "HeaderTools");
    // geometry() is relative to the parent widget, so these rectangles can be compared with the
    // row's as long as all of them sit directly in the header.
    const QRect title = control<QLabel>(header, "Label1")->geometry();
    const QRect rule = control<QLabel>(header, "Label2")->geometry();
    const QRect picture = control<QLabel>(header, "Image1")->geometry();

    const std::pair<QToolButton*, QString> buttons[] = {
        {&templatesButton(), QStringLiteral("Шаблоны")},
        {&previewButton(), QStringLiteral("Предпросмотр")},
        {&sendLaterButton(), QStringLiteral("Отправить позже...")},
    };
    for (const auto& [button, text] : buttons) {
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->parentWidget(), &row);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
        EXPECT_TRUE(button->isVisible());
        // The text is whole in the font in use, however far the row had to step it down.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
        // QFontInfo reports the font really used, not the one asked for. The row may shrink its
        // text to fit, but not below 8 pixels.
        EXPECT_GE(QFontInfo(button->font()).pixelSize(), 8);
        EXPECT_TRUE(row.rect().contains(button->geometry()));
    }
    // InstantPopup opens the menu on a plain press, so this button has no click action of its own.
    EXPECT_EQ(templatesButton().popupMode(), QToolButton::InstantPopup);
    // right() is the last pixel inside, so buttons that touch still pass: one at x 0 with width 10
    // ends at 9, and the next may start at 10.
    EXPECT_LT(templatesButton().geometry().right(), previewButton().geometry().left());
    EXPECT_LT(previewButton().geometry().right(), sendLaterButton().geometry().left());

    const QRect tools = row.geometry();
    // Written as x + width because right() would be one less, 507.
    EXPECT_EQ(tools.x() + tools.width(), 508);
    EXPECT_EQ(tools.top(), 4);
    // With the top at 4 and an inclusive bottom of at most 26, the row can be no more than 23
    // pixels high.
    EXPECT_LE(tools.bottom(), 26);
    for (const QRect& taken : {title, rule, picture}) EXPECT_FALSE(tools.intersects(taken));
}

// "Отправить позже..." puts the message into the outbox as it would go now, asks nothing of the
// gateway, and closes the dialog once the user is told when it will go.
TEST_F(SendDialogExtrasTest, SendingLaterPutsTheMessageIntoTheOutboxAndSendsNothing) {
    const int group = add(0, QStringLiteral("Клиенты"));
    add(group, QStringLiteral("Анна"), QStringLiteral("79161112233"));
    add(group, QStringLiteral("Борис"), QStringLiteral("79031112233"));
    prepareFor(group);
    translit().setChecked(true);
    paste(editor(), QStringLiteral("Скидки? Да!"));
    // Counted here so that a request made while the dialog was being prepared is not blamed on the
    // scheduling.
    const std::size_t requestsBefore = server_.requests().size();
    // Taken once and reused below, so the date set and the dates expected agree even if midnight
    // passes during the test. Tomorrow at 10:00 is also sure to lie ahead.
    const QDate tomorrow = QDate::currentDate().addDays(1);

    const bool asked =
        test::inModal<SendTimeDialog>([&] { sendLaterButton().click(); },
                                      [&](SendTimeDialog& when) {
                                          auto* edit = control<QDateTimeEdit>(when, "When");
                                          edit->setDate(tomorrow);
                                          edit->setTime(QTime(10, 0));
                                          control<QPushButton>(when, "ScheduleButton")->click();
                                      });
    // False when the time dialog never opened, in which case nothing after this would mean
    // anything.
    ASSERT_TRUE(asked);
    EXPECT_EQ(server_.requests().size(), requestsBefore);
    EXPECT_FALSE(dialog_->isVisible());
    ASSERT_EQ(boxes_.boxes.size(), 1);
    // The date is padded to two digits, so 9 May 2030 would be expected as "09.05.2030 10:00".
    EXPECT_TRUE(boxes_.boxes[0].text.contains(
        QStringLiteral("запланировано на %1 10:00").arg(tomorrow.toString("dd.MM.yyyy"))))
        << boxes_.boxes[0].text.toStdString();

    const std::vector<OutboxEntry> waiting = Outbox(book_).entries();
    ASSERT_EQ(waiting.size(), 1u);
    // The expected value is in local time. QDateTime compares moments, so an entry kept in another
    // time zone would still be equal.
    EXPECT_EQ(waiting[0].due, QDateTime(tomorrow, QTime(10, 0)));
    EXPECT_EQ(waiting[0].caption, QStringLiteral("Группа : Клиенты (контактов 2)"));
    // Everyone gets the same text, so the two recipients share one part instead of having one
    // each.
    ASSERT_EQ(waiting[0].parts.size(), 1u);
    // The request's text and numbers as a send now would carry them.
    EXPECT_EQ(waiting[0].parts[0].message,
              EscapeMessage(ToTranslit(QStringLiteral("Скидки? Да!"))));
    // Every number is followed by a comma, the last one included.
    EXPECT_EQ(waiting[0].parts[0].numbers, QStringLiteral("79161112233,79031112233,"));
    EXPECT_EQ(waiting[0].sender, senderBox().currentText());
}

TEST_F(SendDialogExtrasTest, ThePreviewOfAnEmptyTextSaysItIsEmpty) {
    prepareFor(groupOfThree());
    // A text of nothing but spaces and line breaks counts as empty, just like no text at all.
    for (const QString& typed : {QString(), QStringLiteral("  \n ")}) {
        editor().setPlainText(typed);
        const bool seen = test::inModal<SendPreviewDialog>(
            [this] { previewButton().click(); },
            [](SendPreviewDialog& preview) {
                EXPECT_TRUE(control<QLabel>(preview, "PreviewSummary")
                                ->text()
                                .startsWith(QStringLiteral("Текст сообщения пуст")));
                // Blocks are numbered from 0, so the absence of this label means that no recipient
                // block was built.
                EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("PreviewCounts0")), nullptr);
            });
        EXPECT_TRUE(seen);
    }
}

TEST_F(SendDialogExtrasTest, ThePreviewShowsTheTransliteratedTextAndTheWholeCount) {
    prepareFor(groupOfThree());
    translit().setChecked(true);
    // The line break and the ampersand are here to show what the preview does with characters that
    // are not sent as typed.
    paste(editor(), QStringLiteral("Привет?\nмир & всем"));

    const bool seen = test::inModal<SendPreviewDialog>(
        [this] { previewButton().click(); },
        [this](SendPreviewDialog& preview) {
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предпросмотр"));
            EXPECT_EQ(preview.parentWidget(), dialog_.get());
            // Three recipients at one SMS each make the total of 3.
            EXPECT_TRUE(control<QLabel>(preview, "PreviewSummary")
                            ->text()
                            .contains(QStringLiteral("Получателей: 3, всего SMS: 3.")));
            EXPECT_EQ(control<QLabel>(preview, "PreviewCaption0")->text(),
                      QStringLiteral("Группа : Клиенты (контактов 3):"));
            auto* text = control<QPlainTextEdit>(preview, "PreviewText0");
            // The line break has become a space and the ampersand is gone, leaving the two spaces
            // that stood around it.
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Privet? mir  vsem"));
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_EQ(control<QLabel>(preview, "PreviewCaption0")->buddy(), text);
            // 18 is the length with the ampersand still in: 7 for the first word and its mark, 1
            // for the break, 3 for "mir", 3 for " & " and 4 for "vsem". The text shown has 17.
            EXPECT_EQ(control<QLabel>(preview, "PreviewCounts0")->text(),
                      QStringLiteral("Символов: 18, SMS: 1"));
            // A text that is alike for all gets one block under the group's caption, so there is
            // no second one.
            EXPECT_EQ(preview.findChild<QPlainTextEdit*>(QStringLiteral("PreviewText1")), nullptr);
            auto* close = control<QPushButton>(preview, "CloseButton");
            EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
            close->click();
            EXPECT_FALSE(preview.isVisible());
        });
    EXPECT_TRUE(seen);
    // Looking sends nothing and changes nothing.
    EXPECT_TRUE(server_.requests().empty());
    // The transliteration is applied to what the preview shows; the editor keeps the Cyrillic
    // text.
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Привет?\nмир & всем"));
    EXPECT_TRUE(dialog_->isVisible());
}

}  // namespace
}  // namespace pelikon
