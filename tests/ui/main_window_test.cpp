// The main window: size and place, hiding and ending, the tray, the commands and the tree.
#include "app/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_tree_model.h"
#include "gateway/core/account.h"
#include "gateway/ui/buy_dialog.h"
#include "pelikon/build_config.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/temp_env.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

using test::control;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Builds the program's windows over a harness that supplies the options, the settings and the list
// of message boxes, then checks what the main window shows, stores and asks. Except in two tests
// the windows are constructed but not started, so the main window begins hidden and no sign-in is
// under way. A stored size has to be in place before the windows are built, because it is applied
// at construction. The end of the program is observed through the exit code of the event loop, and
// a timeout stands for a program that keeps running.
class MainWindowTest : public ::testing::Test {
  protected:
    // Overrides only whether a tray is available, the setting that decides if closing the main
    // window hides it or ends the program.
    ProgramWindows::Options options(bool tray = true) {
        ProgramWindows::Options o = program_.options();
        o.main.trayAvailable = tray;
        return o;
    }
    void storeRaw(const QString& name, const QString& value) { program_.storeRaw(name, value); }
    QString storedRaw(const QString& name) { return program_.storedRaw(name).toString(); }

    // Runs the event loop until the program asks to end or `limit` passes; true when it ended.
    static bool programEndsWhile(const std::function<void()>& action, int limitMs = 3000) {
        // Queued and not called directly, so that the action runs once exec() is under way; an
        // exit requested before the loop starts would have no effect.
        QTimer::singleShot(0, action);
        // Code 99 is reserved for the timeout, and an exit with a different code counts as the
        // program ending. A test that expects no ending waits out the full limit.
        QTimer::singleShot(limitMs, [] { QCoreApplication::exit(99); });
        return QCoreApplication::exec() != 99;
    }

    test::ProgramHarness program_;
    // Bound to the harness's own list, so program_ must stay declared above it: members are
    // initialised in declaration order.
    QList<BoxRequest>& boxes_ = program_.boxes();
};

TEST_F(MainWindowTest, EmptyStoreGivesDefaultSizeAtBottomRight) {
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    EXPECT_EQ(form.size(), QSize(322, 248));
    EXPECT_EQ(form.frameGeometry().right(), screen.right());
    // The frame is aligned, not the client area. On a screen 1080 pixels high its last row is 1079
    // - 28 = 1051.
    EXPECT_EQ(form.frameGeometry().bottom(), screen.bottom() - 28);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Pelikon"));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, StoredSizeIsUsedWithinTheMinimum) {
    struct Case {
        const char* width;
        const char* height;
        QSize expected;
    };
    // Width and height are judged separately: 400 with -7 keeps the width and raises only the
    // height to 248. The default equals the minimum, so a value that is too small and one that is
    // no number give the same size.
    const Case cases[] = {
        {"500", "400", {500, 400}},  // a stored size is used
        {"100", "50", {322, 248}},   // below the minimum gives the minimum
        {"abc", "", {322, 248}},     // not a number gives the default
        {"400", "-7", {400, 248}},
    };
    for (const Case& c : cases) {
        storeRaw(QStringLiteral("Width"), QString::fromLatin1(c.width));
        storeRaw(QStringLiteral("Height"), QString::fromLatin1(c.height));
        // Built anew for each case, after the values are stored, because a window that already
        // exists would not pick them up.
        ProgramWindows windows(options());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(windows.main().size(), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(windows.main().frameGeometry().right(), screen.right()) << c.width;
    }
}

TEST_F(MainWindowTest, AnUnreadableStoredSizeIsReportedAndTheDefaultUsed) {
    // QFile::open does not create missing folders, so the settings folder has to exist first.
    QDir().mkpath(QFileInfo(program_.settingsFile()).path());
    QFile file(program_.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An unquoted comma makes QSettings read an INI value as a list, so Width comes back as two
    // strings and not as one text that could be parsed.
    file.write("[General]\nWidth=500, 600\nHeight=400\n");
    file.close();

    ProgramWindows windows(options());
    // The readable height of 400 is not used either: an unreadable width gives the default for
    // both, whereas a value below the minimum affects only its own dimension.
    EXPECT_EQ(windows.main().size(), QSize(322, 248));
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(boxes_.front().icon, BoxIcon::Error);
    EXPECT_TRUE(boxes_.front().text.contains(QStringLiteral("Width")))
        << boxes_.front().text.toStdString();
}

TEST_F(MainWindowTest, CloseBoxHidesAndStoresTheSize) {
    ProgramWindows windows(options(/*tray=*/true));
    TForm1& form = windows.main();
    form.N1Click();
    ASSERT_TRUE(form.isVisible());
    form.resize(400, 300);

    const bool ended = programEndsWhile([&] { form.close(); });

    // Here the timeout is the expected outcome: with a tray the window only hides, and the loop
    // runs on to its limit.
    EXPECT_FALSE(ended);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(storedRaw(QStringLiteral("Width")), QStringLiteral("400"));
    EXPECT_EQ(storedRaw(QStringLiteral("Height")), QStringLiteral("300"));

    // The next start has the stored size, at the bottom right again.
    form.move(10, 10);
    // The move to (10, 10) must leave no trace: the new windows take their size from the store and
    // their place from the screen.
    ProgramWindows again(options());
    EXPECT_EQ(again.main().size(), QSize(400, 300));
    EXPECT_EQ(again.main().frameGeometry().right(),
              QGuiApplication::primaryScreen()->geometry().right());
}

TEST_F(MainWindowTest, EndProgramStoresTheSizeAlsoWhenHidden) {
    ProgramWindows windows(options(/*tray=*/true));
    TForm1& form = windows.main();
    // Resized while hidden and never shown, so the size has to be stored by the command that ends
    // the program and not only by the close box.
    form.resize(450, 320);
    ASSERT_FALSE(form.isVisible());

    QAction* n5 = form.findChild<QAction*>(QStringLiteral("N5"));
    ASSERT_NE(n5, nullptr);
    EXPECT_EQ(n5->text(), QStringLiteral("Завершить работу"));
    EXPECT_TRUE(programEndsWhile([n5] { n5->trigger(); }));
    EXPECT_TRUE(form.ExitRequested);
    EXPECT_EQ(storedRaw(QStringLiteral("Width")), QStringLiteral("450"));
    EXPECT_EQ(storedRaw(QStringLiteral("Height")), QStringLiteral("320"));
}

TEST_F(MainWindowTest, WithoutTrayTheWindowShowsAndClosingEnds) {
    ProgramWindows windows(options(/*tray=*/false));
    windows.start();
    TForm1& form = windows.main();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    EXPECT_TRUE(form.isVisible());
    // Without a tray icon nothing would be left on the desktop to reopen a hidden window, so
    // closing has to end the program. The size is stored on this path too.
    EXPECT_TRUE(programEndsWhile([&] { form.close(); }));
    EXPECT_EQ(storedRaw(QStringLiteral("Width")), QStringLiteral("322"));
}

TEST_F(MainWindowTest, ASecondStartShowsAHiddenWindowOnlyWhenNoTrayCouldBringItBack) {
    for (const bool tray : {true, false}) {
        ProgramWindows windows(options(tray));
        TForm1& form = windows.main();
        ASSERT_FALSE(form.isVisible());
        form.bringForward();
        EXPECT_EQ(form.isVisible(), !tray) << "tray " << tray;
    }
}

TEST_F(MainWindowTest, StartsSignedOutWithTheConnectingHint) {
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    // These are the texts set at construction; the windows are not started, so no account has
    // signed in yet.
    EXPECT_EQ(control<QLabel>(form, "LabelLogin")->text(), QStringLiteral("не подключен"));
    EXPECT_EQ(control<QLabel>(form, "LabelBalans")->text(), QStringLiteral("баланс: 0 SMS"));
    EXPECT_EQ(control<QSystemTrayIcon>(form, "CoolTrayIcon1")->toolTip(),
              QStringLiteral("Pelikon\nПодключение..."));
    const QString bannerHint = QStringLiteral("Pelikon\n") + QString::fromUtf8(build::kSupportUrl);
    EXPECT_EQ(control<QLabel>(form, "Image1")->toolTip(), bannerHint);
    EXPECT_EQ(control<QLabel>(form, "Image3")->toolTip(), bannerHint);
    // With nothing in the store, the address falls back to the one from the build configuration.
    EXPECT_EQ(windows.objects().values.gatewayAddress(), QString::fromUtf8(build::kServiceUrl));
}

TEST_F(MainWindowTest, ToolbarButtonsCarryTheirHintsAsText) {
    ProgramWindows windows(options());
    const std::pair<const char*, const char*> buttons[] = {
        {"ToolButton1", "Отправить SMS"},     {"ToolButton3", "Создание группы"},
        {"ToolButton5", "Новый контакт"},     {"ToolButton10", "Поиск контакта"},
        {"ToolButton8", "История сообщений"}, {"ToolButton7", "Настройки..."},
        {"ToolButton9", "О программе..."},
    };
    // Buttons are found by object name and not by position, so rearranging the toolbar does not
    // break this check.
    for (const auto& [name, hint] : buttons) {
        auto* button = windows.main().findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint)) << name;
        EXPECT_EQ(button->defaultAction()->text(), QString::fromUtf8(hint)) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
}

TEST_F(MainWindowTest, AboutBoxAndProgramPage) {
    ProgramWindows windows(options());
    windows.main().findChild<QToolButton*>(QStringLiteral("ToolButton9"))->click();
    ASSERT_EQ(boxes_.size(), 1);
    const BoxRequest& about = boxes_.front();
    EXPECT_EQ(about.caption, QStringLiteral("Pelikon"));
    EXPECT_EQ(about.icon, BoxIcon::Information);
    const QStringList lines = about.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Версия: 1.0 Beta (26.06.09)"));
    EXPECT_EQ(lines[1], QStringLiteral("Разработчик: ") + QString::fromUtf8(build::kDeveloper));
    EXPECT_EQ(lines[2], QStringLiteral("Поддержка: ") + QString::fromUtf8(build::kSupportUrl));
    for (int empty : {3, 5, 7, 9, 11}) EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("Для защиты от спама")));

    QStringList opened;
    // The opener is shared by the whole program and this one captures a local list, so the
    // previous opener is put back right after the click, before the list goes out of scope.
    const WebOpener previous = setWebOpener([&](const QString& url) { opened << url; });
    windows.main().findChild<QAction*>(QStringLiteral("N4"))->trigger();
    setWebOpener(previous);
    EXPECT_EQ(opened, QStringList{QString::fromUtf8(build::kServiceUrl) +
                                  QStringLiteral("/page.asp?page=soft&id=345")});
    EXPECT_EQ(boxes_.size(), 1);  // opening the page reports nothing
}

// The desktop's way to activate a tray icon opens the main window: a single click on Linux
// (all a StatusNotifierItem host sends), the double-click too; the menu stays on the right.
TEST_F(MainWindowTest, ActivatingTheTrayIconOpensTheWindowAsTheDesktopDoes) {
    struct Case {
        const char* what;
        QSystemTrayIcon::ActivationReason reason;
        bool commandsEnabled;
        bool opens;
    };
    const Case cases[] = {
        {"single click", QSystemTrayIcon::Trigger, true, true},
        {"double click", QSystemTrayIcon::DoubleClick, true, true},
        {"right button", QSystemTrayIcon::Context, true, false},
        {"middle button", QSystemTrayIcon::MiddleClick, true, false},
        {"while the account dialog is up", QSystemTrayIcon::Trigger, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramWindows windows(options(/*tray=*/true));
        TForm1& form = windows.main();
        ASSERT_FALSE(form.isVisible());
        form.setTrayCommandsEnabled(c.commandsEnabled);
        // Emitted by hand, so the connected slots run as they would for a real click without a
        // desktop tray being there.
        Q_EMIT control<QSystemTrayIcon>(form, "CoolTrayIcon1")->activated(c.reason);
        EXPECT_EQ(form.isVisible(), c.opens);
    }
}

// The program's own account falling below the threshold is told once per fall; without a
// tray, in a notice over the main window.
TEST_F(MainWindowTest, ALowBalanceIsToldOncePerFall) {
    ProgramWindows windows(options(/*tray=*/false));
    TForm1& form = windows.main();
    Account& account = windows.objects().account;
    // Sign-ins are matched against this login: only those made under it count as the program's own
    // account.
    windows.objects().values.setLogin(QStringLiteral("demo@pelikon.example"));
    program_.store().Write(settings::kLowBalance, 50);

    // Against the threshold of 50: 500 is above, 40 falls below and is told, 30 and 0 belong to
    // the same fall, 120 ends it, and 49 is a new fall. Six sign-ins give two notices.
    for (const int balance : {500, 40, 30, 0, 120, 49})
        account.signedIn(QStringLiteral("demo@pelikon.example"), balance);
    // A transfer signs in as the paying account for a moment: not the program's own.
    account.signedIn(QStringLiteral("payer@pelikon.example"), 200);
    // From 200 to 5 would be a fall too if the payer counted, and the list below would then hold a
    // third text.
    account.signedIn(QStringLiteral("payer@pelikon.example"), 5);

    QStringList told;
    for (const BoxRequest& box : boxes_) {
        told << box.text;
        EXPECT_EQ(box.icon, BoxIcon::Warning);
        EXPECT_EQ(box.caption, QStringLiteral("Pelikon"));
        EXPECT_EQ(box.parent, &form);
    }
    EXPECT_EQ(told, (QStringList{QStringLiteral("На счёте осталось 40 SMS"),
                                 QStringLiteral("На счёте осталось 49 SMS")}));
    // The bar shows the payer for that moment; the program's own balance is not the payer's.
    EXPECT_EQ(account.signedInBalance(), 5);
    // No value, and not the earlier 49: while another account is signed in, the program's own
    // balance counts as unknown.
    EXPECT_EQ(account.balance(), std::nullopt);

    // The user signs in with another account of theirs, also low: told of it too.
    boxes_.clear();
    // The login changes before the sign-in, so that 20 is taken as the user's own balance. The
    // former account was already below 50 at its last sign-in, yet the new one is told of, so the
    // fall is tracked per account.
    windows.objects().values.setLogin(QStringLiteral("second@pelikon.example"));
    account.signedIn(QStringLiteral("second@pelikon.example"), 20);
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("На счёте осталось 20 SMS"));
}

TEST_F(MainWindowTest, AThresholdOfZeroNeverTells) {
    ProgramWindows windows(options(/*tray=*/false));
    windows.objects().values.setLogin(QStringLiteral("demo@pelikon.example"));
    program_.store().Write(settings::kLowBalance, 0);
    // The drop from 500 to 0 lands exactly on the threshold, so this also pins down that reaching
    // zero is not told when the threshold is zero.
    for (const int balance : {500, 0, 10})
        windows.objects().account.signedIn(QStringLiteral("demo@pelikon.example"), balance);
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(MainWindowTest, ClickingTheLowBalanceMessageOpensTheBuyingDialog) {
    ProgramWindows& windows = program_.start();
    TForm10& buy = *windows.dialogs().buy;
    bool opened = false;
    // Registered before the signal is emitted: if the dialog runs modally, only the rejection
    // inside this callback lets the emit return.
    test::whenShown(buy, [&] {
        opened = true;
        buy.reject();
    });
    Q_EMIT control<QSystemTrayIcon>(windows.main(), "CoolTrayIcon1")->messageClicked();
    EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, TrayMenuHoldsItsCommandsInOrder) {
    ProgramWindows windows(options());
    QStringList texts;
    // Separators are written as a dash, so their place in the order is compared along with the
    // commands.
    for (QAction* action : control<QMenu>(windows.main(), "PopupMenu1")->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Список контактов"),
                           QStringLiteral("Запланированные сообщения..."),
                           QStringLiteral("Пополнить баланс SMS"), QStringLiteral("-"),
                           QStringLiteral("Настройки..."), QStringLiteral("Обновить программу"),
                           QStringLiteral("Завершить работу")}));
    EXPECT_EQ(control<QMenu>(windows.main(), "PopupMenu1")->defaultAction()->objectName(),
              QStringLiteral("N1"));
}

TEST_F(MainWindowTest, TreeMenuDeletesAGroupWithItsContactsOnlyAfterConfirmation) {
    {
        // Seeded through a book of its own in an inner scope, so that it is destroyed before the
        // windows open the same file.
        ContactBook seed;
        seed.open(options().databasePath);
        seed.addGroup(QStringLiteral("Клиенты \"VIP\""));
        // Brings the new group into the rows that the loop below walks; without it the search by
        // name would depend on stale rows.
        seed.reopenContacts();
        int group = 0;
        // Rows are numbered from 1 up to and including recordCount(), and moveTo makes a row
        // current so that its id can be read.
        for (int n = 1; n <= seed.recordCount(); ++n) {
            seed.moveTo(n);
            if (seed.current()->name == QStringLiteral("Клиенты \"VIP\""))
                group = seed.current()->id;
        }
        // Zero stands for not found; going on would add the contact under a group that was never
        // located.
        ASSERT_NE(group, 0);
        seed.addContact(group, QStringLiteral("Иван"), QStringLiteral("79001234567"));
    }

    ProgramWindows windows(options());
    TForm1& form = windows.main();
    ContactTreeModel& model =
        *qobject_cast<ContactTreeModel*>(control<QTreeView>(form, "DTADOTree1")->model());
    // Two top-level rows: the general group, which a new book already holds, and the seeded one.
    // The contact sits below its group and is not counted here.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex vip = model.index(1, 0);
    EXPECT_EQ(vip.data().toString(), QStringLiteral("Клиенты \"VIP\""));
    QAction* n9 = form.findChild<QAction*>(QStringLiteral("N9"));

    // Moving the tree's current index moves the book's current row as well, as the next line
    // checks; the delete command works on that selection.
    control<QTreeView>(form, "DTADOTree1")->setCurrentIndex(vip);
    ASSERT_EQ(windows.objects().book.current()->name, QStringLiteral("Клиенты \"VIP\""));
    // Set before the trigger, because the question is asked and answered while the command runs.
    program_.answerBoxesWith(BoxAnswer::No);
    n9->trigger();
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_.front().buttons, BoxButtons::YesNo);
    EXPECT_EQ(model.rowCount(), 2);

    // Fetched again and not reused from vip, since a QModelIndex is not meant to be kept once the
    // model may have changed.
    control<QTreeView>(form, "DTADOTree1")->setCurrentIndex(model.index(1, 0));
    program_.answerBoxesWith(BoxAnswer::Yes);
    n9->trigger();
    EXPECT_EQ(model.rowCount(), 1);
    // The book held three rows, the two groups and the contact, and one confirmed deletion removes
    // two of them.
    EXPECT_EQ(windows.objects().book.recordCount(), 1);  // the contact went with its group
    // Reopening puts the focus on the first row of the table.
    EXPECT_EQ(control<QTreeView>(form, "DTADOTree1")->currentIndex().data().toString(),
              QStringLiteral("Общая"));

    // The general group is never deleted, and nothing is asked.
    n9->trigger();
    // The two boxes are the refused and the confirmed question. A third would mean that the
    // general group, now the current row, had been offered for deletion.
    EXPECT_EQ(boxes_.size(), 2);
    EXPECT_EQ(windows.objects().book.recordCount(), 1);
}

TEST_F(MainWindowTest, ABookThatCannotBeOpenedIsReportedByName) {
    const QString path = options().databasePath;
    {
        // The file object lives in its own scope, so the text is flushed and the file closed
        // before the windows try to open it.
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a contact book, just some text that is long enough");
    }
    // The windows are built inside the lambda because it is their constructor that opens the book
    // and throws. The path must be part of the message, so the user can tell which file was
    // refused.
    EXPECT_THAT([&] { ProgramWindows windows(options()); },
                ThrowsMessage<BookError>(HasSubstr(path.toStdString())));
}

}  // namespace
}  // namespace pelikon
