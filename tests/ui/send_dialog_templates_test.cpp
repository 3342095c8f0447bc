// The send dialog's templates menu over a real book, and the question that asks a template's name.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <map>
#include <optional>

#include "send_dialog_extras_fixture.h"
#include "support/box_recorder.h"
#include "support/modal.h"
#include "support/qt_printers.h"
#include "widgets/text_prompt.h"

namespace pelikon {
namespace {

using test::paste;
using test::SendDialogExtrasTest;
using test::type;

// A template goes in at the cursor as typing it would: over a selection, up to the limit in
// force, which with transliteration changes with every character; never glued to the text
// before it or to a word after it.
TEST_F(SendDialogExtrasTest, AChosenTemplateIsTypedInAtTheCursorWithinTheLimit) {
    prepareFor(add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567")));
    // Each case is played twice from the same start, once typed by hand and once chosen from the
    // menu, and the two must end alike in text, counts and cursor.
    struct Case {
        const char* what;
        bool translit;
        QString before;
        int from;  // the selection in `before`
        int to;
        QString saved;
        // Holds the spaces that the menu adds by itself: after "Другой текст" the saved
        // "Здравствуйте!" has to be typed with a space in front. Where a space is there already,
        // as before "мир" in "Привет мир", none is added.
        QString keys;  // what the user would type for the same text
        QString expected;
        // Plain text stops at 205 characters: 200, the space and "1234". With transliteration the
        // length is checked before a character goes in: 456 + 1 + 12 = 469 still lets the seventh
        // "щ" in, which makes 471, and the eighth is refused.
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
        // One name serves all the cases, so each save replaces the text of the one before.
        book_.saveTemplate(QStringLiteral("Образец"), c.saved);
        translit().setChecked(c.translit);
        // setPlainText also clears the undo history, so the undo at the end of a case can only
        // take back the template. textCursor() returns a copy, and the selection takes effect only
        // once it is set back. With equal ends it is a plain cursor.
        const auto setUp = [&] {
            editor().setPlainText(c.before);
            QTextCursor cursor = editor().textCursor();
            cursor.setPosition(c.from);
            cursor.setPosition(c.to, QTextCursor::KeepAnchor);
            editor().setTextCursor(cursor);
        };
        setUp();
        type(editor(), c.keys);
        // The typed result is kept as the model for the second pass, which starts from the same
        // text and selection.
        const QString typed = editor().toPlainText();
        const QString typedCount = panel(0);
        const int typedCursor = editor().textCursor().position();

        setUp();
        choose({QStringLiteral("Образец")});
        EXPECT_EQ(editor().toPlainText(), typed);
        EXPECT_EQ(typed, c.expected);
        // The right side is the length if everything had fitted. Over the selection it is 12 - 3 +
        // 4 = 13, and all 13 are there; at the limit it is 200 + 10 = 210 against 205, so part was
        // cut.
        EXPECT_EQ(typed.size() < c.before.size() - (c.to - c.from) + c.keys.size(), c.cut);
        EXPECT_EQ(panel(0), typedCount);  // the counts follow the text
        EXPECT_EQ(editor().textCursor().position(), typedCursor);

        // One undo takes the whole template out again.
        editor().undo();
        EXPECT_EQ(editor().toPlainText(), c.before);
    }
    // Reaching the limit cuts the template silently, without a box.
    EXPECT_TRUE(boxes_.boxes.isEmpty());
}

TEST_F(SendDialogExtrasTest, TheMenuListsTemplatesByNameAndSavesOnlyAWrittenText) {
    prepareFor(generalGroup());
    // An empty book still gives the menu one line, a disabled one, so that it does not open blank.
    QAction* none = templatesItem({QStringLiteral("Нет сохранённых шаблонов")});
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_FALSE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());
    EXPECT_FALSE(templatesItem({QStringLiteral("Управление")})->isEnabled());

    // Saved in the reverse of the expected order, so a menu that merely kept the order of saving
    // would fail. In a Qt menu a single "&" marks a shortcut letter, so it must be doubled to be
    // shown.
    book_.saveTemplate(QStringLiteral("Скидки & акции"), QStringLiteral("Скидка 10%"));
    book_.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Акция до пятницы"));
    // Rebuilt at each opening: what the book holds now, by name.
    EXPECT_EQ(menuNames(), (QStringList{"Акция", "Скидки && акции"}));
    EXPECT_EQ(templatesItem({QStringLiteral("Нет сохранённых шаблонов")}), nullptr);
    EXPECT_TRUE(templatesItem({QStringLiteral("Управление")})->isEnabled());
    // Spaces and line breaks alone do not count as a text worth saving.
    paste(editor(), QStringLiteral("  \n "));
    EXPECT_FALSE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());
    paste(editor(), QStringLiteral("x"));
    EXPECT_TRUE(templatesItem({QStringLiteral("Сохранить как шаблон...")})->isEnabled());

    editor().clear();
    // The item is found by its menu text with the doubled "&", yet it must lead to the template
    // saved under the single one.
    choose({QStringLiteral("Скидки && акции")});
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Скидка 10%"));
    EXPECT_EQ(panel(0), QStringLiteral("Символов: 10"));
}

TEST_F(SendDialogExtrasTest, SavingAsATemplateAsksANameAndAsksBeforeReplacingOne) {
    prepareFor(generalGroup());
    paste(editor(), QStringLiteral("Ждём вас\nв пятницу"));

    // The answer is set before the item is chosen, because the question is asked and answered
    // inside that call. The spaces around the name must not reach the book.
    prompts_.answers = {QStringLiteral("  Напоминание  ")};
    choose({QStringLiteral("Сохранить как шаблон...")});
    ASSERT_EQ(prompts_.requests.size(), 1);
    EXPECT_EQ(prompts_.requests[0].parent, dialog_.get());
    EXPECT_EQ(prompts_.requests[0].label, QStringLiteral("Имя шаблона:"));
    EXPECT_EQ(prompts_.requests[0].maxLength, 255);
    EXPECT_EQ(savedTemplates(),
              (std::map<QString, QString>{{"Напоминание", "Ждём вас\nв пятницу"}}));
    // A name not yet taken is saved without a question.
    EXPECT_TRUE(boxes_.boxes.isEmpty());

    struct Case {
        const char* what;
        // No value stands for a cancelled question, which differs from an empty name.
        std::optional<QString> name;
        BoxAnswer replace;
        QString saved;  // the text under "Напоминание" afterwards
        int questions;
    };
    // The order matters: "replaced" changes the saved text that the two cases before it expect to
    // find untouched. "cancelled" has Yes ready, so a question asked by mistake would replace the
    // text and be noticed.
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
        // Cleared first, because pasting adds to what the case before left in the editor.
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
    // Two answers for one choice from the menu: the first is refused, the second goes to the
    // repeated question.
    prompts_.answers = {QStringLiteral("   "), QStringLiteral("Второй")};
    choose({QStringLiteral("Сохранить как шаблон...")});
    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes_.boxes[0].text, QStringLiteral("У шаблона должно быть имя."));
    ASSERT_EQ(prompts_.requests.size(), 2) << "the name was not asked again";
    // The repeated question offers what the user typed, spaces included, not the trimmed or the
    // original text.
    EXPECT_EQ(prompts_.requests[1].text, QStringLiteral("   "));
    EXPECT_EQ(savedTemplates().size(), 2u);
    // The text is still the one pasted in the last case of the loop above.
    EXPECT_EQ(savedTemplates()[QStringLiteral("Второй")], QStringLiteral("Новый текст"));
}

TEST_F(SendDialogExtrasTest, TemplatesAreRenamedAndDeletedFromTheManageMenu) {
    book_.saveTemplate(QStringLiteral("Акция"), QStringLiteral("Акция до пятницы"));
    book_.saveTemplate(QStringLiteral("Отпуск"), QStringLiteral("Мы в отпуске"));
    prepareFor(generalGroup());
    const QString manage = QStringLiteral("Управление");

    prompts_.answers = {QStringLiteral("Распродажа")};
    // The path goes through the submenus: manage, then the template, then what to do with it.
    choose({manage, QStringLiteral("Акция"), QStringLiteral("Переименовать...")});
    ASSERT_EQ(prompts_.requests.size(), 1);
    EXPECT_EQ(prompts_.requests[0].text, QStringLiteral("Акция"));  // offered to edit
    // Renaming moves the text to the new name and leaves nothing under the old one.
    EXPECT_EQ(savedTemplates(), (std::map<QString, QString>{{"Отпуск", "Мы в отпуске"},
                                                            {"Распродажа", "Акция до пятницы"}}));
    EXPECT_EQ(menuNames(), (QStringList{"Отпуск", "Распродажа"}));

    // Another template's name is refused with a word, and nothing changes.
    prompts_.answers = {QStringLiteral("Отпуск")};
    // Saving offers to replace a template whose name is taken; renaming does not, so the box is a
    // warning and not a question.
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
        // No is tried before Yes, so the template is still there to be deleted in the second
        // round.
        EXPECT_EQ(savedTemplates().count(QStringLiteral("Отпуск")),
                  answer == BoxAnswer::No ? 1u : 0u);
    }
    EXPECT_EQ(menuNames(), QStringList{"Распродажа"});
    // The manage submenu must drop the template too, not only the list it is inserted from.
    EXPECT_EQ(templatesItem({manage, QStringLiteral("Отпуск")}), nullptr);
}

TEST_F(SendDialogExtrasTest, ABookThatRefusesATemplateIsReportedInTheErrorBox) {
    // Only inserting is blocked. Reading still works, so the menu opens and the failure comes from
    // the save itself.
    book_.execute(QStringLiteral("CREATE TRIGGER locked BEFORE INSERT ON templates "
                                 "BEGIN SELECT RAISE(ABORT, 'templates are locked'); END"),
                  {});
    prepareFor(generalGroup());
    paste(editor(), QStringLiteral("Привет"));
    prompts_.answers = {QStringLiteral("Привет")};
    choose({QStringLiteral("Сохранить как шаблон...")});

    ASSERT_EQ(boxes_.boxes.size(), 1);
    EXPECT_EQ(boxes_.boxes[0].icon, BoxIcon::Error);
    // The trigger's own words must reach the user, so that the cause can be told.
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QStringLiteral("templates are locked")))
        << boxes_.boxes[0].text.toStdString();
    EXPECT_TRUE(book_.templates().empty());
    // A failed save must not take the dialog down, for the text in it has not been stored
    // anywhere.
    EXPECT_TRUE(dialog_->isVisible());
}

// Without a handler the question is the real input dialog.
TEST(TextPrompt, IsAnInputDialogWithItsLabelForItsField) {
    QWidget parent;
    // The last value, 12, is the greatest length, which the field checks below rely on.
    const TextRequest request{&parent, QStringLiteral("Сохранить как шаблон"),
                              QStringLiteral("Имя шаблона:"), QStringLiteral("Акция"), 12};
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "cancel");
        std::optional<QString> answer;
        // askText returns only when the dialog closes, so the dialog is examined from the second
        // function, and the answer is ready once inModal returns.
        const bool seen = test::inModal<QInputDialog>(
            [&] { answer = askText(request); },
            [&](QInputDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), request.caption);
                EXPECT_EQ(dialog.parentWidget(), &parent);
                QLineEdit* field = dialog.findChild<QLineEdit*>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->text(), QStringLiteral("Акция"));
                EXPECT_EQ(field->maxLength(), 12);
                // It is not enough that a label has the right text: it must be the field's buddy,
                // which ties its shortcut and its name for screen readers to the field.
                bool labelled = false;
                for (QLabel* label : dialog.findChildren<QLabel*>())
                    labelled =
                        labelled || (label->text() == request.label && label->buddy() == field);
                EXPECT_TRUE(labelled);
                // A QLineEdit cuts a set text at its greatest length: "Новое имя шаблона" keeps
                // its first 12 characters, "Новое имя ша".
                field->setText(QStringLiteral("Новое имя шаблона"));  // cut at 12
                if (accept)
                    dialog.accept();
                else
                    dialog.reject();
            });
        EXPECT_TRUE(seen);
        // Cancelling gives no value even though the field held a text, so callers can tell it from
        // a name.
        EXPECT_EQ(answer,
                  accept ? std::optional<QString>(QStringLiteral("Новое имя ша")) : std::nullopt);
    }
}

// A text the question's check refuses is explained, and the question stays open with it.
TEST(TextPrompt, StaysOpenWhileItsCheckRefusesTheText) {
    // This test has no fixture, so it brings its own recorder to catch the box that explains the
    // refusal.
    test::BoxRecorder boxes;
    // The check returns the explanation to show, or an empty string when the text will do.
    const auto check = [](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Нужно имя.") : QString();
    };
    std::optional<QString> answer;
    const bool seen = test::inModal<QInputDialog>(
        [&] {
            // The 0 stands where the test above gives 12; the five letters of "Акция" pass uncut,
            // so here it sets no limit.
            answer =
                askText({nullptr, QStringLiteral("Имя"), QStringLiteral("Имя:"), {}, 0, check});
        },
        [&](QInputDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("  "));
            // The refusal is handled inside accept(): when it returns, the box has been recorded
            // and the dialog is still open.
            dialog.accept();
            EXPECT_TRUE(dialog.isVisible()) << "closed on a refused text";
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Нужно имя."));
            EXPECT_EQ(boxes.boxes[0].icon, BoxIcon::Warning);
            // The same dialog takes the second text, so the question was neither closed nor asked
            // anew.
            dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Акция"));
            dialog.accept();
        });
    EXPECT_TRUE(seen);
    // Only the text that passed the check is returned; the refused spaces leave no trace.
    EXPECT_EQ(answer, std::optional<QString>(QStringLiteral("Акция")));
}

}  // namespace
}  // namespace pelikon
