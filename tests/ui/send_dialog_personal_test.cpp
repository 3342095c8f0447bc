// A personal text in the send dialog: its count and preview per recipient, and its send one by one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "messaging/core/send_request.h"
#include "messaging/ui/preview_dialog.h"
#include "send_dialog_extras_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::kDemo;
using test::paste;
using test::SendDialogExtrasTest;
using test::type;

// Compared with the whole request target, so the order of the parameters and the encoding of the @
// as %40 matter too.
const std::string kSignInTarget = "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo";
const std::string kSendersTarget = "/shlus/shlus.asp?ot=1";

// The count while typing is what the send will cost: each recipient's own filled text for a
// personal one, the same figure the preview gives, and the balance forecast follows it.
TEST_F(SendDialogExtrasTest, TheLiveCountOfAPersonalTextIsThePreviewsFigure) {
    const int group = add(0, QStringLiteral("Постоянные клиенты"));
    // The lengths of the names decide the result. The first text below has 56 characters without
    // the name, so the five come to 69, 75, 58, 78 and 71. Three of them need two SMS and two need
    // one: 3 × 2 + 2 × 1 = 8.
    const char* names[] = {"Смирнова Анна", "Кузнецова Екатерина", "Ян", "Александрова Маргарита",
                           "Воробьёва Ольга"};
    for (int i = 0; i < 5; ++i)
        add(group, QString::fromUtf8(names[i]), QStringLiteral("7916111220%1").arg(i));
    // The forecast in the status panel needs a known balance to subtract from.
    knowBalance(500);
    prepareFor(group);
    struct Case {
        QString typed;
        bool translit;
        int total;
    };
    // Transliterated, all five texts fit into one SMS each, hence 5. The last text has 70 Cyrillic
    // letters and no placeholder; that is already two SMS for everyone, hence 10.
    const Case cases[] = {
        // Three names push their texts past 69 characters.
        {QStringLiteral("Здравствуйте, {имя}! Скидка 10% до пятницы. Ждём вас в салоне"), false, 8},
        {QStringLiteral("Здравствуйте, {имя}! Скидка 10% до пятницы. Ждём вас в салоне"), true, 5},
        {QString(70, u'ж'), false, 10},  // the designed rule: recipients × SMS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Set before the typing, so that the count is made under this case's setting from the
        // first key on.
        translit().setChecked(c.translit);
        editor().clear();
        type(editor(), c.typed);
        EXPECT_EQ(panel(1), QStringLiteral("SMS: %1").arg(c.total));
        // For the three cases this gives 492, 495 and 490.
        EXPECT_EQ(panel(2), QStringLiteral("Останется: %1 SMS").arg(500 - c.total));
        // Copied out of the preview so it can be checked after the preview has closed. It stays
        // empty, and the check fails, if the preview never opens.
        QString previewed;
        test::inModal<SendPreviewDialog>([this] { previewButton().click(); },
                                         [&](SendPreviewDialog& preview) {
                                             previewed =
                                                 control<QLabel>(preview, "PreviewSummary")->text();
                                         });
        // The full stop is part of the pattern, so that a total of 8 cannot match 80.
        EXPECT_TRUE(previewed.contains(QStringLiteral("всего SMS: %1.").arg(c.total)))
            << previewed.toStdString();
    }
}

TEST_F(SendDialogExtrasTest, ThePreviewFillsAPersonalTextForEachRecipientWithTheFallback) {
    prepareFor(groupOfThree());
    paste(editor(), QStringLiteral("{имя|клиент}, скидка 10%!"));
    // The contact whose name is just its number counts as having no name and gets the fallback
    // "клиент"; the other two get their own names.
    const auto filled = filledForThree(QStringLiteral(", скидка 10%!"));

    const bool seen = test::inModal<SendPreviewDialog>(
        [this] { previewButton().click(); },
        [&](SendPreviewDialog& preview) {
            EXPECT_TRUE(control<QLabel>(preview, "PreviewSummary")
                            ->text()
                            .contains(QStringLiteral("Получателей: 3, всего SMS: 3.")));
            // In the order of the dialog's number list, each with its own caption.
            const QStringList order = numberList().split(u',', Qt::SkipEmptyParts);
            ASSERT_EQ(order.size(), 3);
            // The blocks are matched by number and not by the order in which the contacts were
            // added, so the test does not depend on how the dialog sorts them.
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                const QString caption =
                    control<QLabel>(preview, QStringLiteral("PreviewCaption%1").arg(i).toLatin1())
                        ->text();
                const QString text = control<QPlainTextEdit>(
                                         preview, QStringLiteral("PreviewText%1").arg(i).toLatin1())
                                         ->toPlainText();
                EXPECT_TRUE(caption.contains(u'+' + order[i])) << caption.toStdString();
                EXPECT_EQ(text.toStdString(), filled.at(order[i].toStdString()));
                // The count is that of the filled text, not of the template: 17 for "Анна", 19 for
                // "клиент" and 18 for "Борис".
                EXPECT_EQ(
                    control<QLabel>(preview, QStringLiteral("PreviewCounts%1").arg(i).toLatin1())
                        ->text(),
                    QStringLiteral("Символов: %1, SMS: 1").arg(text.size()));
            }
            // The fallback covers the contact without a name, so there is no problem to report.
            EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("PreviewProblem")), nullptr);
        });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SendDialogExtrasTest, APersonalTextGoesToEachRecipientWithTheirOwnText) {
    prepareFor(groupOfThree());
    send(QStringLiteral("{имя|клиент}, ждём вас!"));
    const auto filled = filledForThree(QStringLiteral(", ждём вас!"));

    // Asked first, with the texts and what the whole send costs.
    ASSERT_EQ(boxes_.boxes.size(), 2);
    // The first box is the question and the second is the result, so nothing goes out before the
    // user has agreed.
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Question);
    for (const auto& [number, text] : filled)
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QString::fromStdString(text)))
            << boxes_.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("Всего получателей: 3, SMS: 3.")));
    // Compared through interpretSendReply(), so rewording the message there does not break this
    // test.
    EXPECT_EQ(boxes_.boxes[1].text, interpretSendReply(QStringLiteral("ok")).message);
    EXPECT_EQ(boxes_.boxes[1].icon, BoxIcon::Information);

    // One request per recipient in the dialog's order, then the sign-in.
    const QStringList order = numberList().split(u',', Qt::SkipEmptyParts);
    // This list holds just the requests with a "logn" parameter, which keeps the sign-in that
    // follows out of the count.
    const auto sends = sendRequests();
    ASSERT_EQ(sends.size(), 3u);
    for (std::size_t i = 0; i < sends.size(); ++i) {
        SCOPED_TRACE(i);
        // A single number still carries its trailing comma, the same form as in a group's list.
        EXPECT_EQ(sends[i].param("tel"), order[int(i)].toStdString() + ",");
        EXPECT_EQ(sends[i].param("msg"), filled.at(order[int(i)].toStdString()));
        // What this one request costs, not the total of the run.
        EXPECT_EQ(sends[i].param("smsCount"), "1");
        EXPECT_EQ(sends[i].param("ot"), "Info");
    }
    const auto all = targets();
    // Three sends, one sign-in and one request for the senders. The exact count also shows that
    // there is no sign-in between the sends.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], kSignInTarget);
    EXPECT_EQ(all[4], kSendersTarget);
    // What the emulator has left after charging one SMS for each of the three requests.
    EXPECT_EQ(server_.account(kDemo.toStdString())->balance, 97);

    // A history row per recipient, under the recipient's own caption.
    EXPECT_EQ(historyEntries(),
              (std::set<std::pair<QString, QString>>{
                  {QStringLiteral("Анна (+79001110001)"), QStringLiteral("Анна, ждём вас!")},
                  {QStringLiteral("+79001110002"), QStringLiteral("клиент, ждём вас!")},
                  {QStringLiteral("Борис (+79001110003)"), QStringLiteral("Борис, ждём вас!")}}));
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(sendButton().isEnabled());
    // A busy cursor left on the override stack would stay over the whole application after the
    // dialog had closed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // One entry in the list means that the account display is refreshed once, after the run, and
    // not after every request.
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 97 SMS")});
}

// The gateway refuses the third for want of money: the two sent stay recorded and the user
// hears how many went and why the rest did not.
TEST_F(SendDialogExtrasTest, APersonalSendStopsAtARefusalAndKeepsWhatWasSent) {
    // Set on the server alone, so the dialog does not know the balance and cannot refuse the run
    // beforehand. With a known balance of 2 it would stop before the first request.
    server_.setBalance(kDemo.toStdString(), 2);
    prepareFor(groupOfThree());
    send(QStringLiteral("{имя|клиент}, ждём вас!"));

    const auto sends = sendRequests();
    // The refused request still reached the gateway, so there are three requests but two accepted
    // messages.
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(server_.messages().size(), 2u);
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[1].icon, BoxIcon::Warning);
    EXPECT_TRUE(boxes_.boxes[1].text.startsWith(QStringLiteral("Отправлено сообщений: 2 из 3")))
        << boxes_.boxes[1].text.toStdString();
    // The reason for the refusal comes last in the box, after the count of what was sent.
    EXPECT_TRUE(boxes_.boxes[1].text.endsWith(interpretSendReply(QStringLiteral("err0")).message));
    EXPECT_EQ(historyEntries().size(), 2u);
    // SkipEmptyParts drops the empty piece that a trailing comma would leave. order[2] is then the
    // recipient whose request was refused and who must not appear in the history.
    const QStringList order = numberList().split(u',', Qt::SkipEmptyParts);
    for (const auto& [caption, text] : historyEntries())
        EXPECT_FALSE(caption.contains(order[2])) << caption.toStdString();
    EXPECT_TRUE(dialog_->isVisible());
    // The template stays in the editor as typed, with its placeholder, and not as one recipient's
    // filled text.
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("{имя|клиент}, ждём вас!"));
    EXPECT_EQ(targets().back(), kSendersTarget);  // signed in again
    // The 2 SMS on the account went to the two accepted messages, and the sign-in after the
    // refusal brought back the 0.
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 0 SMS")});
}

TEST_F(SendDialogExtrasTest, APersonalSendCanBeCancelledBeforeItsNextRequest) {
    prepareFor(groupOfThree());
    // Presses "Отмена" once the progress window tells the first message has gone.
    bool pressed = false;
    QString cancelText;
    QTimer poll;
    // With an interval of 0 the timer fires whenever events are processed, including those let
    // through while send() is still running.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Looked up at each tick, because the progress window does not exist before the run has
        // begun.
        auto* progress = dialog_->findChild<QProgressDialog*>();
        if (!progress || !progress->isVisible() || progress->value() < 1) return;
        // Stopped before the click, since the click may process events and would otherwise come
        // back into this lambda.
        poll.stop();
        for (QPushButton* button : progress->findChildren<QPushButton*>()) {
            cancelText = button->text();
            pressed = true;
            button->click();
        }
        EXPECT_TRUE(progress->isModal());
    });
    // Started before send(), which does not return until the run has ended.
    poll.start();
    send(QStringLiteral("{имя|клиент}, ждём вас!"));

    ASSERT_TRUE(pressed);
    EXPECT_EQ(cancelText, QStringLiteral("Отмена"));
    // The cancel is noticed before the second request goes out; the message already sent keeps its
    // history row.
    EXPECT_EQ(sendRequests().size(), 1u);
    EXPECT_EQ(historyEntries().size(), 1u);
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[1].text,
              QStringLiteral("Отправка остановлена. Отправлено сообщений: 1 из 3."));
    EXPECT_TRUE(dialog_->isVisible());
    // A cancelled run ends with a sign-in as well, because the message that went has changed the
    // balance.
    EXPECT_EQ(targets().back(), kSendersTarget);
    // The progress window has to be destroyed and not just hidden, or it would still be found
    // among the dialog's children.
    EXPECT_EQ(dialog_->findChild<QProgressDialog*>(), nullptr);
}

TEST_F(SendDialogExtrasTest, NothingLeavesUntilAPersonalSendIsSettled) {
    const int group = groupOfThree();
    struct Case {
        const char* what;
        QString text;
        std::optional<int> knownBalance;
        BoxAnswer answer;
        QList<BoxIcon> icons;
        QString told;  // a part of the last box
    };
    // The order of the cases matters, because a balance once known stays known: the first two run
    // before there is one, the third sets 2, and the last raises it to 100 so that the question is
    // reached.
    const Case cases[] = {
        {"unknown placeholder",
         QStringLiteral("{фамилия}, ждём вас"),
         std::nullopt,
         BoxAnswer::Yes,
         {BoxIcon::Warning},
         QStringLiteral("«{фамилия}»")},
        {"a name missing",
         QStringLiteral("{имя}, ждём вас"),
         std::nullopt,
         BoxAnswer::Yes,
         {BoxIcon::Warning},
         QStringLiteral("нет имени")},
        // Every request is charged on its own: a run that cannot be paid for does not start.
        {"too little money",
         QStringLiteral("{имя|клиент}, ждём вас"),
         2,
         BoxAnswer::Yes,
         {BoxIcon::Warning},
         QStringLiteral("займут 3 SMS, а на счёте 2 SMS")},
        {"answered no",
         QStringLiteral("{имя|клиент}, ждём вас"),
         100,
         BoxAnswer::No,
         {BoxIcon::Question},
         QStringLiteral("Всего получателей: 3, SMS: 3.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.boxes.clear();
        // The first three cases would answer yes, so it is the warning that stops them and not the
        // answer.
        boxes_.answer = c.answer;
        if (c.knownBalance) knowBalance(*c.knownBalance);
        prepareFor(group);
        send(c.text);

        // The whole sequence of boxes is compared, so a warning followed by a question would fail
        // as well.
        QList<BoxIcon> icons;
        for (const BoxRequest& box : boxes_.boxes) icons << box.icon;
        EXPECT_EQ(icons, c.icons);
        ASSERT_FALSE(boxes_.boxes.isEmpty());
        EXPECT_TRUE(boxes_.boxes.back().text.contains(c.told))
            << boxes_.boxes.back().text.toStdString();
        // Nothing clears the request list between the cases, so this covers all the cases so far.
        // No sign-in may have gone out either.
        EXPECT_TRUE(server_.requests().empty());
        EXPECT_EQ(historyRows(), 0);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_TRUE(sendButton().isEnabled());
    }
}

}  // namespace
}  // namespace pelikon
