// The send dialog as the program makes it, opened by the main window's commands and sending.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <functional>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "messaging/ui/send_dialog.h"
#include "support/controls.h"
#include "support/program_harness.h"
#include "support/qt_printers.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using test::control;
using test::kDemo;

// The dialog as the program makes it: the main window's commands open it, the login sent is
// the main window's, and the sign-in after the send updates the main window.
class SendFromMainWindowTest : public ::testing::Test {
  protected:
    SendFromMainWindowTest() {
        program_.store().Write(settings::kLogin, kDemo);
        program_.store().Write(settings::kPassword, QStringLiteral("demo"));
        program_.start();
    }
    TForm1& main() { return program_.main(); }
    TForm5& dialog() { return *program_.dialogs().send; }
    ContactBook& book() { return program_.objects().book; }

    test::ProgramHarness program_;
};

TEST_F(SendFromMainWindowTest, ToolbarTreeMenuAndDoubleClickPrepareTheSelectedRow) {
    ContactBook& book = this->book();
    book.addContact(book.current()->id, QStringLiteral("Иван"), QStringLiteral("79001234567"));
    book.reopenContacts();
    const int ivan = book.snapshot()->rows().back().id;
    const int general = book.snapshot()->rows().front().id;

    const std::function<void()> commands[] = {
        [&] { main().findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger(); },
        [&] { main().findChild<QAction*>(QStringLiteral("SMS1"))->trigger(); },
        [&] {
            QTreeView* tree = control<QTreeView>(main(), "DTADOTree1");
            Q_EMIT tree->doubleClicked(tree->currentIndex());
        },
    };
    for (const auto& command : commands) {
        dialog().hide();
        ASSERT_TRUE(book.locate(ivan));
        command();
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(),
                  QStringLiteral("Иван (+79001234567)"));

        ASSERT_TRUE(book.locate(general));
        command();
        EXPECT_EQ(control<QLabel>(dialog(), "Label4")->text(),
                  QStringLiteral("Группа : Общая (контактов 1)"));
    }
}

// The bar reads "не подключен" before the first sign-in; that caption is no login to send with.
TEST_F(SendFromMainWindowTest, BeforeAnySignInTheSendGoesAsTheAccountInEffect) {
    book().addContact(book().current()->id, QStringLiteral("Иван"), QStringLiteral("79001234567"));
    book().reopenContacts();
    main().findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
    control<QPlainTextEdit>(dialog(), "RichEdit1")->setPlainText(QStringLiteral("Привет"));
    control<QPushButton>(dialog(), "Button1")->click();

    const auto requests = program_.gateway().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].param("logn"), kDemo.toStdString());
    EXPECT_EQ(program_.boxTexts(),
              QStringList{QStringLiteral("Сообщения успешно поставлены в очередь на отправку "
                                         "абонентам!")});
    // The account signed in after the send: the bar shows it now, with what the send cost.
    EXPECT_EQ(control<QLabel>(main(), "LabelLogin")->text(), kDemo);
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 99 SMS"));
}

}  // namespace
}  // namespace pelikon
