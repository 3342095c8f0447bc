// The send dialog's header tools against the gateway emulator on 127.0.0.1 and a real contact
// book in a temporary folder: saved templates, the preview of what each recipient gets, and
// a personal text sent one request per recipient.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <set>

#include "messaging/core/outbox.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/send_request.h"
#include "messaging/core/translit.h"
#include "messaging/ui/preview_dialog.h"
#include "messaging/ui/send_time_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"
#include "support/send_dialog_fixture.h"
#include "support/text_answers.h"
#include "widgets/text_prompt.h"

namespace pelikon {
namespace {

using test::control;
using test::kDemo;
using test::paste;
using test::type;

const std::string kSignInTarget = "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo";
const std::string kSendersTarget = "/shlus/shlus.asp?ot=1";

class SendDialogExtrasTest : public test::SendDialogTest {
  protected:
    QToolButton& templatesButton() { return *control<QToolButton>(*dialog_, "TemplatesButton"); }
    QToolButton& previewButton() { return *control<QToolButton>(*dialog_, "PreviewButton"); }
    QToolButton& sendLaterButton() { return *control<QToolButton>(*dialog_, "SendLaterButton"); }

    // The item at `path` of the templates menu as it opens now ("Управление", a name, an
    // item); none when the menu has no such item.
    QAction* templatesItem(const QStringList& path) {
        QMenu* menu = templatesButton().menu();
        menu->popup(templatesButton().mapToGlobal(QPoint(0, templatesButton().height())));
        menu->hide();
        QAction* found = nullptr;
        for (const QString& text : path) {
            found = nullptr;
            for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                if (action->text() == text) found = action;
            if (!found) return nullptr;
            menu = found->menu();
        }
        return found;
    }
    // Chooses that item as a click does.
    void choose(const QStringList& path) {
        QAction* item = templatesItem(path);
        ASSERT_NE(item, nullptr) << path.join(QStringLiteral(" > ")).toStdString();
        ASSERT_TRUE(item->isEnabled()) << path.join(QStringLiteral(" > ")).toStdString();
        item->trigger();
    }
    // The names of the menu's templates, as its items show them.
    QStringList menuNames() {
        QStringList names;
        QMenu* menu = templatesButton().menu();
        menu->popup(QPoint(0, 0));
        menu->hide();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) break;
            if (action->isEnabled()) names << action->text();
        }
        return names;
    }
    std::map<QString, QString> savedTemplates() {
        std::map<QString, QString> saved;
        for (const MessageTemplate& t : book_.templates()) saved[t.name] = t.text;
        return saved;
    }

    // A group of three: two with a name and one whose name is only its number.
    int groupOfThree() {
        const int group = add(0, QStringLiteral("Клиенты"));
        add(group, QStringLiteral("Анна"), QStringLiteral("79001110001"));
        add(group, QStringLiteral("79001110002"), QStringLiteral("79001110002"));
        add(group, QStringLiteral("Борис"), QStringLiteral("79001110003"));
        return group;
    }
    // What each of the group's numbers gets for a text starting "{имя|клиент}".
    static std::map<std::string, std::string> filledForThree(const QString& rest) {
        return {{"79001110001", ("Анна" + rest).toStdString()},
                {"79001110002", ("клиент" + rest).toStdString()},
                {"79001110003", ("Борис" + rest).toStdString()}};
    }
    std::vector<emulator::RecordedRequest> sendRequests() const {
        std::vector<emulator::RecordedRequest> sends;
        for (const auto& request : server_.requests())
            if (request.param("logn")) sends.push_back(request);
        return sends;
    }
    std::set<std::pair<QString, QString>> historyEntries() {
        book_.reopenHistory();
        std::set<std::pair<QString, QString>> entries;
        for (int row = 0; row < book_.history()->rowCount(); ++row)
            entries.emplace(book_.history()->index(row, 2).data().toString(),
                            book_.history()->index(row, 3).data().toString());
        return entries;
    }

    test::TextAnswers prompts_;
};

TEST_F(SendDialogExtrasTest, TheToolsSitRightAlignedInTheHeaderClearOfItsTexts) {
    prepareFor(generalGroup());
    QWidget& header = *control<QWidget>(*dialog_, "Shape1");
    QWidget& row = *control<QWidget>(header, "HeaderTools");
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
        EXPECT_GE(QFontInfo(button->font()).pixelSize(), 8);
        EXPECT_TRUE(row.rect().contains(button->geometry()));
    }
    EXPECT_EQ(templatesButton().popupMode(), QToolButton::InstantPopup);
    EXPECT_LT(templatesButton().geometry().right(), previewButton().geometry().left());
    EXPECT_LT(previewButton().geometry().right(), sendLaterButton().geometry().left());

    const QRect tools = row.geometry();
    EXPECT_EQ(tools.x() + tools.width(), 508);
    EXPECT_EQ(tools.top(), 4);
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
    const std::size_t requestsBefore = server_.requests().size();
    const QDate tomorrow = QDate::currentDate().addDays(1);

    const bool asked =
        test::inModal<SendTimeDialog>([&] { sendLaterButton().click(); },
                                      [&](SendTimeDialog& when) {
                                          auto* edit = control<QDateTimeEdit>(when, "When");
                                          edit->setDate(tomorrow);
                                          edit->setTime(QTime(10, 0));
                                          control<QPushButton>(when, "ScheduleButton")->click();
                                      });
    ASSERT_TRUE(asked);
    EXPECT_EQ(server_.requests().size(), requestsBefore);
    EXPECT_FALSE(dialog_->isVisible());
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_TRUE(boxes_.boxes[0].text.contains(
        QStringLiteral("запланировано на %1 10:00").arg(tomorrow.toString("dd.MM.yyyy"))))
        << boxes_.boxes[0].text.toStdString();

    const std::vector<OutboxEntry> waiting = Outbox(book_).entries();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].due, QDateTime(tomorrow, QTime(10, 0)));
    EXPECT_EQ(waiting[0].caption, QStringLiteral("Группа : Клиенты (контактов 2)"));
    ASSERT_EQ(waiting[0].parts.size(), 1u);
    // The request's text and numbers as a send now would carry them.
    EXPECT_EQ(waiting[0].parts[0].message,
              EscapeMessage(ToTranslit(QStringLiteral("Скидки? Да!"))));
    EXPECT_EQ(waiting[0].parts[0].numbers, QStringLiteral("79161112233,79031112233,"));
    EXPECT_EQ(waiting[0].sender, senderBox().currentText());
}

// A template goes in at the cursor as typing it would: over a selection, up to the limit in
// force, which with transliteration changes with every character; never glued to the text
// before it or to a word after it.
TEST_F(SendDialogExtrasTest, AChosenTemplateIsTypedInAtTheCursorWithinTheLimit) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    struct Case {
        const char* what;
        bool translit;
        QString before;
        int from;  // the selection in `before`
        int to;
        QString saved;
        QString keys;  // what the user would type for the same text
        QString expected;
        bool cut;  // the limit stops part of it
    };
    const Case cases[] = {
        {"at the cursor", false, QStringLiteral("Добрый день. До встречи"), 13, 13,
         QStringLiteral("Ждём вас в пятницу!\n"), QStringLiteral("Ждём вас в пятницу!\n"),
         QStringLiteral("Добрый день. Ждём вас в пятницу!\nДо встречи"), false},
        {"over a selection", false, QStringLiteral("Привет, XXX!"), 8, 11, QStringLiteral("Анна"),
         QStringLiteral("Анна"), QStringLiteral("Привет, Анна!"), false},
        {"after a word", false, QStringLiteral("Другой текст"), 12, 12,
         QStringLiteral("Здравствуйте!"), QStringLiteral(" Здравствуйте!"),
         QStringLiteral("Другой текст Здравствуйте!"), false},
        {"between words", false, QStringLiteral("Привет мир"), 6, 6, QStringLiteral("дорогой"),
         QStringLiteral(" дорогой"), QStringLiteral("Привет дорогой мир"), false},
        {"before a word", false, QStringLiteral("мир"), 0, 0, QStringLiteral("Привет,"),
         QStringLiteral("Привет, "), QStringLiteral("Привет, мир"), false},
        {"cut at the limit", false, QString(200, u'a'), 200, 200, QStringLiteral("123456789"),
         QStringLiteral(" 123456789"), QString(200, u'a') + QStringLiteral(" 1234"), true},
        // "щ" is "sh": 228 of them, a space and 7 more reach the 470 characters after which the
        // editor takes no more.
        {"transliterated limit", true, QString(228, u'щ'), 228, 228, QString(20, u'щ'),
         u' ' + QString(20, u'щ'), QString(228, u'щ') + u' ' + QString(7, u'щ'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        book_.saveTemplate(QStringLiteral("Образец"), c.saved);
        translit().setChecked(c.translit);
        const auto setUp = [&] {
            editor().setPlainText(c.before);
            QTextCursor cursor = editor().textCursor();
            cursor.setPosition(c.from);
            cursor.setPosition(c.to, QTextCursor::KeepAnchor);
            editor().setTextCursor(cursor);
        };
        setUp();
        type(editor(), c.keys);
        const QString typed = editor().toPlainText();
        const QString typedCount = panel(0);
        const int typedCursor = editor().textCursor().position();

        setUp();
        choose({QStringLiteral("Образец")});
        EXPECT_EQ(editor().toPlainText(), typed);
        EXPECT_EQ(typed, c.expected);
        EXPECT_EQ(typed.size() < c.before.size() - (c.to - c.from) + c.keys.size(), c.cut);
        EXPECT_EQ(panel(0), typedCount);  // the counts follow the text
        EXPECT_EQ(editor().textCursor().position(), typedCursor);

        // One undo takes the whole template out again.
        editor().undo();
        EXPECT_EQ(editor().toPlainText(), c.before);
    }
    EXPECT_TRUE(boxes_.boxes.isEmpty());
}

TEST_F(SendDialogExtrasTest, TheMenuListsTemplatesByNameAndSavesOnlyAWrittenText) {
    prepareFor(generalGroup());
    QAction* none = templatesItem({QStringLiteral("Нет сохранённых шаблонов")});
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_FALSE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());
    EXPECT_FALSE(templatesItem({QStringLiteral("Управление")})->isEnabled());

    book_.saveTemplate(QStringLiteral("Скидки & акции"), QStringLiteral("Скидка 10%"));
    book_.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Акция до пятницы"));
    // Rebuilt at each opening: what the book holds now, by name.
    EXPECT_EQ(menuNames(), (QStringList{"Акция", "Скидки && акции"}));
    EXPECT_EQ(templatesItem({QStringLiteral("Нет сохранённых шаблонов")}), nullptr);
    EXPECT_TRUE(templatesItem({QStringLiteral("Управление")})->isEnabled());
    paste(editor(), QStringLiteral("  \n "));
    EXPECT_FALSE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());
    paste(editor(), QStringLiteral("x"));
    EXPECT_TRUE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());

    editor().clear();
    choose({QStringLiteral("Скидки && акции")});
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Скидка 10%"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 10"));
}

TEST_F(SendDialogExtrasTest, SavingAsATemplateAsksANameAndAsksBeforeReplacingOne) {
    prepareFor(generalGroup());
    paste(editor(), QStringLiteral("Ждём вас\nв пятницу"));

    prompts_.answers = {QStringLiteral("  Напоминание  ")};
    choose({QStringLiteral("Сохранить как шаблон...")});
    ASSERT_EQ(prompts_.requests.size(), 1);
    EXPECT_EQ(prompts_.requests[0].parent, dialog_.get());
    EXPECT_EQ(prompts_.requests[0].label, QStringLiteral("Имя шаблона:"));
    EXPECT_EQ(prompts_.requests[0].maxLength, 255);
    EXPECT_EQ(savedTemplates(),
              (std::map<QString, QString>{{"Напоминание", "Ждём вас\nв пятницу"}}));
    EXPECT_TRUE(boxes_.boxes.isEmpty());

    struct Case {
        const char* what;
        std::optional<QString> name;
        BoxAnswer replace;
        QString saved;  // the text under "Напоминание" afterwards
        int questions;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, BoxAnswer::Yes, QStringLiteral("Ждём вас\nв пятницу"), 0},
        {"kept", QStringLiteral("Напоминание"), BoxAnswer::No,
         QStringLiteral("Ждём вас\nв пятницу"), 1},
        {"replaced", QStringLiteral("Напоминание"), BoxAnswer::Yes, QStringLiteral("Новый текст"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.boxes.clear();
        boxes_.answer = c.replace;
        editor().clear();
        paste(editor(), QStringLiteral("Новый текст"));
        prompts_.answers = {c.name};
        choose({QStringLiteral("Сохранить как шаблон...")});
        EXPECT_EQ(savedTemplates(), (std::map<QString, QString>{{"Напоминание", c.saved}}));
        ASSERT_EQ(boxes_.boxes.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Question);
            EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("«Напоминание»")));
        }
    }

    // An empty name is no name: the user is told, and asked again for one.
    boxes_.boxes.clear();
    prompts_.requests.clear();
    prompts_.answers = {QStringLiteral("   "), QStringLiteral("Второй")};
    choose({QStringLiteral("Сохранить как шаблон...")});
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("У шаблона должно быть имя."));
    ASSERT_EQ(prompts_.requests.size(), 2) << "the name was not asked again";
    EXPECT_EQ(prompts_.requests[1].text, QStringLiteral("   "));
    EXPECT_EQ(savedTemplates().size(), 2u);
    EXPECT_EQ(savedTemplates()[QStringLiteral("Второй")], QStringLiteral("Новый текст"));
}

TEST_F(SendDialogExtrasTest, TemplatesAreRenamedAndDeletedFromTheManageMenu) {
    book_.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Акция до пятницы"));
    book_.saveTemplate(QStringLiteral("Отпуск"), QStringLiteral("Мы в отпуске"));
    prepareFor(generalGroup());
    const QString manage = QStringLiteral("Управление");

    prompts_.answers = {QStringLiteral("Распродажа")};
    choose({manage, QStringLiteral("Акция"), QStringLiteral("Переименовать...")});
    ASSERT_EQ(prompts_.requests.size(), 1);
    EXPECT_EQ(prompts_.requests[0].text, QStringLiteral("Акция"));  // offered to edit
    EXPECT_EQ(savedTemplates(), (std::map<QString, QString>{{"Отпуск", "Мы в отпуске"},
                                                            {"Распродажа", "Акция до пятницы"}}));
    EXPECT_EQ(menuNames(), (QStringList{"Отпуск", "Распродажа"}));

    // Another template's name is refused with a word, and nothing changes.
    prompts_.answers = {QStringLiteral("Отпуск")};
    choose({manage, QStringLiteral("Распродажа"), QStringLiteral("Переименовать...")});
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("«Отпуск»")));
    EXPECT_EQ(menuNames(), (QStringList{"Отпуск", "Распродажа"}));

    // Deleting asks first.
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        boxes_.boxes.clear();
        boxes_.answer = answer;
        choose({manage, QStringLiteral("Отпуск"), QStringLiteral("Удалить...")});
        ASSERT_EQ(boxes_.boxes.size(), 1);
        EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Question);
        EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("Удалить шаблон «Отпуск»?"));
        EXPECT_EQ(savedTemplates().count(QStringLiteral("Отпуск")),
                  answer == BoxAnswer::No ? 1u : 0u);
    }
    EXPECT_EQ(menuNames(), QStringList{"Распродажа"});
    EXPECT_EQ(templatesItem({manage, QStringLiteral("Отпуск")}), nullptr);
}

TEST_F(SendDialogExtrasTest, ABookThatRefusesATemplateIsReportedInTheErrorBox) {
    book_.execute(QStringLiteral("CREATE TRIGGER locked BEFORE INSERT ON templates "
                                 "BEGIN SELECT RAISE(ABORT, 'templates are locked'); END"),
                  {});
    prepareFor(generalGroup());
    paste(editor(), QStringLiteral("Привет"));
    prompts_.answers = {QStringLiteral("Привет")};
    choose({QStringLiteral("Сохранить как шаблон...")});

    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("templates are locked")))
        << boxes_.boxes[0].text.toStdString();
    EXPECT_TRUE(book_.templates().empty());
    EXPECT_TRUE(dialog_->isVisible());
}

// Without a handler the question is the real input dialog.
TEST(TextPrompt, IsAnInputDialogWithItsLabelForItsField) {
    QWidget parent;
    const TextRequest request{&parent, QStringLiteral("Сохранить как шаблон"),
                              QStringLiteral("Имя шаблона:"), QStringLiteral("Акция"), 12};
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "cancel");
        std::optional<QString> answer;
        const bool seen = test::inModal<QInputDialog>(
            [&] { answer = askText(request); },
            [&](QInputDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), request.caption);
                EXPECT_EQ(dialog.parentWidget(), &parent);
                QLineEdit* field = dialog.findChild<QLineEdit*>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->text(), QStringLiteral("Акция"));
                EXPECT_EQ(field->maxLength(), 12);
                bool labelled = false;
                for (QLabel* label : dialog.findChildren<QLabel*>())
                    labelled =
                        labelled || (label->text() == request.label && label->buddy() == field);
                EXPECT_TRUE(labelled);
                field->setText(QStringLiteral("Новое имя шаблона"));  // cut at 12
                if (accept)
                    dialog.accept();
                else
                    dialog.reject();
            });
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer,
                  accept ? std::optional<QString>(QStringLiteral("Новое имя ша")) : std::nullopt);
    }
}

// A text the question's check refuses is explained, and the question stays open with it.
TEST(TextPrompt, StaysOpenWhileItsCheckRefusesTheText) {
    test::BoxRecorder boxes;
    const auto check = [](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Нужно имя.") : QString();
    };
    std::optional<QString> answer;
    const bool seen = test::inModal<QInputDialog>(
        [&] {
            answer =
                askText({nullptr, QStringLiteral("Имя"), QStringLiteral("Имя:"), {}, 0, check});
        },
        [&](QInputDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("  "));
            dialog.accept();
            EXPECT_TRUE(dialog.isVisible()) << "closed on a refused text";
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Нужно имя."));
            EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Акция"));
            dialog.accept();
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer, std::optional<QString>(QStringLiteral("Акция")));
}

// The count while typing is what the send will cost: each recipient's own filled text for a
// personal one, the same figure the preview gives, and the balance forecast follows it.
TEST_F(SendDialogExtrasTest, TheLiveCountOfAPersonalTextIsThePreviewsFigure) {
    const int group = add(0, QStringLiteral("Постоянные клиенты"));
    const char* names[] = {"Смирнова Анна", "Кузнецова Екатерина", "Ян", "Александрова Маргарита",
                           "Воробьёва Ольга"};
    for (int i = 0; i < 5; ++i)
        add(group, QString::fromUtf8(names[i]), QStringLiteral("7916111220%1").arg(i));
    knowBalance(500);
    prepareFor(group);
    struct Case {
        QString typed;
        bool translit;
        int total;
    };
    const Case cases[] = {
        // Three names push their texts past 69 characters.
        {QStringLiteral("Здравствуйте, {имя}! Скидка 10% до пятницы. Ждём вас в салоне"), false, 8},
        {QStringLiteral("Здравствуйте, {имя}! Скидка 10% до пятницы. Ждём вас в салоне"), true, 5},
        {QString(70, u'ж'), false, 10},  // the designed rule: recipients × SMS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        translit().setChecked(c.translit);
        editor().clear();
        type(editor(), c.typed);
        EXPECT_EQ(panel(1), QStringLiteral("SMS: %1").arg(c.total));
        EXPECT_EQ(panel(2), QStringLiteral("Останется: %1 SMS").arg(500 - c.total));
        QString previewed;
        test::inModal<SendPreviewDialog>([this] { previewButton().click(); },
                                         [&](SendPreviewDialog& preview) {
                                             previewed =
                                                 control<QLabel>(preview, "PreviewSummary")->text();
                                         });
        EXPECT_TRUE(previewed.contains(QStringLiteral("всего SMS: %1.").arg(c.total)))
            << previewed.toStdString();
    }
}

TEST_F(SendDialogExtrasTest, ThePreviewOfAnEmptyTextSaysItIsEmpty) {
    prepareFor(groupOfThree());
    for (const QString& typed : {QString(), QStringLiteral("  \n ")}) {
        editor().setPlainText(typed);
        const bool seen = test::inModal<SendPreviewDialog>(
            [this] { previewButton().click(); },
            [](SendPreviewDialog& preview) {
                EXPECT_TRUE(control<QLabel>(preview, "PreviewSummary")
                                ->text()
                                .startsWith(QStringLiteral("Текст сообщения пуст")));
                EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("PreviewCounts0")), nullptr);
            });
        EXPECT_TRUE(seen);
    }
}

TEST_F(SendDialogExtrasTest, ThePreviewShowsTheTransliteratedTextAndTheWholeCount) {
    prepareFor(groupOfThree());
    translit().setChecked(true);
    paste(editor(), QStringLiteral("Привет?\nмир & всем"));

    const bool seen = test::inModal<SendPreviewDialog>(
        [this] { previewButton().click(); },
        [this](SendPreviewDialog& preview) {
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предпросмотр"));
            EXPECT_EQ(preview.parentWidget(), dialog_.get());
            EXPECT_TRUE(control<QLabel>(preview, "PreviewSummary")
                            ->text()
                            .contains(QStringLiteral("Получателей: 3, всего SMS: 3.")));
            EXPECT_EQ(control<QLabel>(preview, "PreviewCaption0")->text(),
                      QStringLiteral("Группа : Клиенты (контактов 3):"));
            auto* text = control<QPlainTextEdit>(preview, "PreviewText0");
            EXPECT_EQ(text->toPlainText(), QStringLiteral("Privet? mir  vsem"));
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_EQ(control<QLabel>(preview, "PreviewCaption0")->buddy(), text);
            EXPECT_EQ(control<QLabel>(preview, "PreviewCounts0")->text(),
                      QStringLiteral("Символов: 18, SMS: 1"));
            EXPECT_EQ(preview.findChild<QPlainTextEdit*>(QStringLiteral("PreviewText1")), nullptr);
            auto* close = control<QPushButton>(preview, "CloseButton");
            EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
            close->click();
            EXPECT_FALSE(preview.isVisible());
        });
    EXPECT_TRUE(seen);
    // Looking sends nothing and changes nothing.
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Привет?\nмир & всем"));
    EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(SendDialogExtrasTest, ThePreviewFillsAPersonalTextForEachRecipientWithTheFallback) {
    prepareFor(groupOfThree());
    paste(editor(), QStringLiteral("{имя|клиент}, скидка 10%!"));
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
                EXPECT_EQ(
                    control<QLabel>(preview, QStringLiteral("PreviewCounts%1").arg(i).toLatin1())
                        ->text(),
                    QStringLiteral("Символов: %1, SMS: 1").arg(text.size()));
            }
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
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Question);
    for (const auto& [number, text] : filled)
        EXPECT_TRUE(boxes_.boxes[0].text.contains(QString::fromStdString(text)))
            << boxes_.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("Всего получателей: 3, SMS: 3.")));
    EXPECT_EQ(boxes_.boxes[1].text, interpretSendReply(QStringLiteral("ok")).message);
    EXPECT_EQ(boxes_.boxes[1].icon, BoxIcon::Information);

    // One request per recipient in the dialog's order, then the sign-in.
    const QStringList order = numberList().split(u',', Qt::SkipEmptyParts);
    const auto sends = sendRequests();
    ASSERT_EQ(sends.size(), 3u);
    for (std::size_t i = 0; i < sends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sends[i].param("tel"), order[int(i)].toStdString() + ",");
        EXPECT_EQ(sends[i].param("msg"), filled.at(order[int(i)].toStdString()));
        EXPECT_EQ(sends[i].param("smsCount"), "1");
        EXPECT_EQ(sends[i].param("ot"), "Info");
    }
    const auto all = targets();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3], kSignInTarget);
    EXPECT_EQ(all[4], kSendersTarget);
    EXPECT_EQ(server_.account(kDemo.toStdString())->balance, 97);

    // A history row per recipient, under the recipient's own caption.
    EXPECT_EQ(historyEntries(),
              (std::set<std::pair<QString, QString>>{
                  {QStringLiteral("Анна (+79001110001)"), QStringLiteral("Анна, ждём вас!")},
                  {QStringLiteral("+79001110002"), QStringLiteral("клиент, ждём вас!")},
                  {QStringLiteral("Борис (+79001110003)"), QStringLiteral("Борис, ждём вас!")}}));
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(sendButton().isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 97 SMS")});
}

// The gateway refuses the third for want of money: the two sent stay recorded and the user
// hears how many went and why the rest did not.
TEST_F(SendDialogExtrasTest, APersonalSendStopsAtARefusalAndKeepsWhatWasSent) {
    server_.setBalance(kDemo.toStdString(), 2);
    prepareFor(groupOfThree());
    send(QStringLiteral("{имя|клиент}, ждём вас!"));

    const auto sends = sendRequests();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(server_.messages().size(), 2u);
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[1].icon, BoxIcon::Warning);
    EXPECT_TRUE(boxes_.boxes[1].text.startsWith(QStringLiteral("Отправлено сообщений: 2 из 3")))
        << boxes_.boxes[1].text.toStdString();
    EXPECT_TRUE(boxes_.boxes[1].text.endsWith(interpretSendReply(QStringLiteral("err0")).message));
    EXPECT_EQ(historyEntries().size(), 2u);
    const QStringList order = numberList().split(u',', Qt::SkipEmptyParts);
    for (const auto& [caption, text] : historyEntries())
        EXPECT_FALSE(caption.contains(order[2])) << caption.toStdString();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("{имя|клиент}, ждём вас!"));
    EXPECT_EQ(targets().back(), kSendersTarget);  // signed in again
    EXPECT_EQ(accountShown_, QStringList{kDemo + QStringLiteral("|баланс: 0 SMS")});
}

TEST_F(SendDialogExtrasTest, APersonalSendCanBeCancelledBeforeItsNextRequest) {
    prepareFor(groupOfThree());
    // Presses "Отмена" once the progress window tells the first message has gone.
    bool pressed = false;
    QString cancelText;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = dialog_->findChild<QProgressDialog*>();
        if (!progress || !progress->isVisible() || progress->value() < 1) return;
        poll.stop();
        for (QPushButton* button : progress->findChildren<QPushButton*>()) {
            cancelText = button->text();
            pressed = true;
            button->click();
        }
        EXPECT_TRUE(progress->isModal());
    });
    poll.start();
    send(QStringLiteral("{имя|клиент}, ждём вас!"));

    ASSERT_TRUE(pressed);
    EXPECT_EQ(cancelText, QStringLiteral("Отмена"));
    EXPECT_EQ(sendRequests().size(), 1u);
    EXPECT_EQ(historyEntries().size(), 1u);
    ASSERT_EQ(boxes_.boxes.size(), 2);
    EXPECT_EQ(boxes_.boxes[1].text,
              QStringLiteral("Отправка остановлена. Отправлено сообщений: 1 из 3."));
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(targets().back(), kSendersTarget);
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
        boxes_.answer = c.answer;
        if (c.knownBalance) knowBalance(*c.knownBalance);
        prepareFor(group);
        send(c.text);

        QList<BoxIcon> icons;
        for (const BoxRequest& box : boxes_.boxes) icons << box.icon;
        EXPECT_EQ(icons, c.icons);
        ASSERT_FALSE(boxes_.boxes.isEmpty());
        EXPECT_TRUE(boxes_.boxes.back().text.contains(c.told))
            << boxes_.boxes.back().text.toStdString();
        EXPECT_TRUE(server_.requests().empty());
        EXPECT_EQ(historyRows(), 0);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_TRUE(sendButton().isEnabled());
    }
}

}  // namespace
}  // namespace pelikon
