// The program on a real X server with a window manager (openbox): a tray host (trayer) that
// comes after the program or restarts, and windows placed by the frame the window manager puts
// around them. Every wait is for a state; its cap only keeps a broken setup from hanging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

#include "app/main_window.h"
#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/search_dialog.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/account.h"
#include "gateway/ui/buy_dialog.h"
#include "messaging/ui/send_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "support/x_desktop.h"

namespace pelikon {
namespace {

using test::control;
using test::desktop;

// Each wait's cap, well inside the test's own time limit (tests/ui/CMakeLists.txt), so that a
// state that never comes fails with its message instead of the test being killed.
constexpr int kCapMs = 20000;

class DesktopTest : public ::testing::Test {
  protected:
    // The windows as a real start makes them: whether there is a tray is asked of the desktop.
    ProgramWindows::Options options() const {
        ProgramWindows::Options o = test::windowOptionsIn(data_);
        o.main.trayAvailable.reset();
        return o;
    }

    static bool trayThere() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    // The windows the tray host holds, as the X server sees them.
    static QStringList trayHolds() { return desktop().namesInside(QStringLiteral("trayer")); }
    // The program's icon is one of them: it carries the program's name.
    static bool iconDocked() {
        return trayHolds().contains(QGuiApplication::applicationDisplayName());
    }

    // The window manager (and a tray host a test did not stop) stayed up all along: without
    // it the checks above say little.
    void TearDown() override { EXPECT_EQ(desktop().endedClients(), QStringList()); }

    test::TempSettings settings_;
    QTemporaryDir data_;
    test::BoxRecorder boxes_;
};

TEST_F(DesktopTest, ATrayThatComesLaterGetsTheIconAndFromThenOnClosingHides) {
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    ASSERT_FALSE(trayThere());

    // Started before the desktop's panel: the window is the only way in.
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.trayAvailable());

    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs)) << "the tray host never took the tray";
    EXPECT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked: " << ::testing::PrintToString(trayHolds());
    EXPECT_TRUE(form.trayAvailable());

    // The close box now keeps the program in the tray.
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ExitRequested);
}

TEST_F(DesktopTest, TheIconComesBackWithARestartedTray) {
    QProcess* host = test::startTrayHost();
    ASSERT_NE(host, nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));

    ProgramWindows windows(options());
    TForm1& form = windows.main();
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    EXPECT_FALSE(form.isVisible());          // a tray from the start: only the icon
    ASSERT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked: " << ::testing::PrintToString(trayHolds());

    // The panel goes: nothing could bring the hidden window back but a second start.
    desktop().stop(*host);
    ASSERT_TRUE(QTest::qWaitFor([] { return !trayThere(); }, kCapMs));
    EXPECT_FALSE(form.trayAvailable());
    form.bringForward();
    EXPECT_TRUE(form.isVisible());

    // It comes back: the icon docks again and closing hides again.
    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));
    EXPECT_TRUE(QTest::qWaitFor(iconDocked, kCapMs))
        << "the icon never docked again: " << ::testing::PrintToString(trayHolds());
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
}

// A visible top-level widget of Qt's own by its class: the icon docked in an XEmbed tray host
// and the balloon it shows messages in are widgets of the program. Looked up afresh at each use
// and never kept across events: Qt deletes the icon's widget and makes a new one whenever the
// tray host announces itself, and the balloon when it times out or the icon goes.
QWidget* qtWidgetOfClass(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    return nullptr;
}

// Real clicks of the left button through the X server, at the point `where` gives (none: stop),
// until `done` holds. A busy machine may map or move a window between a look and the click, so
// a click that did nothing is made again at the point as it is then.
bool clickUntil(const std::function<std::optional<QPoint>()>& where,
                const std::function<bool()>& done) {
    for (int tries = 0; tries < 5; ++tries) {
        const std::optional<QPoint> point = where();
        if (!point) break;
        // Two calls, no --sync (which waits for ever when the pointer is there already): the
        // server takes the move and the click in the order sent.
        desktop().run(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point->x()),
                       QString::number(point->y())});
        desktop().run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        if (QTest::qWaitFor(done, 5000)) return true;
    }
    return done();
}

// Where the X server shows the tray icon's window now; invalid while there is none. Qt cannot
// tell: the host reparents the icon's window into its own.
QRect trayIconRect() {
    const QWidget* icon = qtWidgetOfClass("QSystemTrayIconSys");
    return icon ? desktop().windowRect(icon->winId()) : QRect();
}

// Where the tray host shows the icon, once it has stopped moving it; none when it never settled.
std::optional<QPoint> settledTrayIconMiddle() {
    QRect before;
    QRect now;
    const bool settled = QTest::qWaitFor(
        [&] {
            before = std::exchange(now, trayIconRect());
            QTest::qWait(100);
            return now.isValid() && now.width() > 0 && now == before;
        },
        kCapMs);
    EXPECT_TRUE(settled) << "the tray host kept moving the icon: " << ::testing::PrintToString(now);
    return settled ? std::optional(now.center()) : std::nullopt;
}

// The texts of the tray's message, when one is up.
QStringList balloonTexts() {
    QStringList texts;
    if (const QWidget* balloon = qtWidgetOfClass("QBalloonTip"))
        for (const QLabel* label : balloon->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Calls `shown` each time `window` is shown.
class ShowWatch : public QObject {
  public:
    ShowWatch(QWidget& window, std::function<void()> shown) : shown_(std::move(shown)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) shown_();
        return false;
    }

  private:
    std::function<void()> shown_;
};

TEST_F(DesktopTest, ASingleClickOnTheTrayIconOpensTheMainWindow) {
    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    ASSERT_TRUE(QTest::qWaitFor(iconDocked, kCapMs));
    ASSERT_FALSE(form.isVisible());

    EXPECT_TRUE(clickUntil(settledTrayIconMiddle, [&] { return form.isVisible(); }))
        << "a click on the icon did not open the window";
}

// The balance falls below the threshold: the tray tells it once, a click on the message opens
// the buying dialog. Meanwhile the send dialog tells what a send would leave.
TEST_F(DesktopTest, ALowBalanceIsToldInTheTrayAndItsMessageLeadsToBuying) {
    emulator::GatewayEmulator gateway(test::quietDemo());
    gateway.start();
    ASSERT_NE(test::startTrayHost(), nullptr) << desktop().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(trayThere, kCapMs));
    ProgramWindows windows(options());
    TForm1& form = windows.main();
    windows.objects().values.setGatewayAddress(QString::fromStdString(gateway.baseUrl()));
    windows.objects().values.setLogin(QStringLiteral("demo@pelikon.example"));
    windows.start();
    control<QTimer>(form, "Loads")->stop();  // no start-up sign-in here
    ASSERT_TRUE(QTest::qWaitFor(iconDocked, kCapMs));

    windows.objects().account.signedIn(QStringLiteral("demo@pelikon.example"), 100);
    EXPECT_EQ(qtWidgetOfClass("QBalloonTip"), nullptr);

    // What a send to the group of one contact would leave, before the money goes.
    ContactBook& book = windows.objects().book;
    book.addContact(book.snapshot()->rows().front().id, QStringLiteral("Иван"),
                    QStringLiteral("79001234567"));
    book.reopenContacts();
    form.ToolButton1Click();
    TForm5& send = *windows.dialogs().send;
    ASSERT_TRUE(QTest::qWaitFor([&] { return send.isVisible(); }, kCapMs));
    EXPECT_EQ(control<QLabel>(send, "StatusPanel2")->text(), QStringLiteral("Останется: 99 SMS"));
    send.close();

    windows.objects().account.signedIn(QStringLiteral("demo@pelikon.example"), 12);
    ASSERT_TRUE(QTest::qWaitFor([] { return qtWidgetOfClass("QBalloonTip") != nullptr; }, kCapMs))
        << "no message in the tray";
    const QStringList texts = balloonTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pelikon"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("На счёте осталось 12 SMS")))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes_.boxes.isEmpty());  // the tray told it: no box besides

    TForm10& buy = *windows.dialogs().buy;
    bool opened = false;
    // Told by the dialog's own show. It is closed only once its price has come: until then a
    // gateway attempt inside its show lets timers run, and a close from there would come before
    // the dialog's own loop, which would then wait for ever.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, &buy, [&] {
        if (control<QLabel>(buy, "Label4")->text() != QStringLiteral("1.50 руб.")) return;
        closer.stop();
        buy.reject();
    });
    ShowWatch watch(buy, [&] {
        opened = true;
        closer.start();
    });
    // Should it stay open all the same, the test fails on its check instead of hanging.
    QTimer::singleShot(kCapMs / 2, &buy, [&buy] {
        if (buy.isVisible()) buy.done(-1);
    });
    // The click goes to the message itself: a pointer moved through a busy X server may land
    // beside a window this small, and the path from the click on is the program's.
    // The message goes at the press (and is deleted soon after): no release follows it.
    QWidget* balloon = qtWidgetOfClass("QBalloonTip");
    ASSERT_NE(balloon, nullptr) << "the message went before it was clicked";
    QTest::mousePress(balloon, Qt::LeftButton, {}, balloon->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, kCapMs))
        << "a click on the message opened nothing";
}

TEST_F(DesktopTest, WindowsArePlacedByTheirFrames) {
    ProgramWindows windows(options());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    struct Case {
        const char* name;
        QWidget* window;
        int bottomGap;
    };
    const Case cases[] = {
        {"main window", &windows.main(), 28},
        {"settings dialog", windows.dialogs().settings, 100},
        {"group dialog", windows.dialogs().group, 300},
        {"contact dialog", windows.dialogs().contact, 300},
        {"search dialog", windows.dialogs().search, 300},
    };
    for (const Case& c : cases) {
        c.window->show();
        QRect outer;
        // Framed by the window manager, and the frame where the rule puts it.
        const bool placed = QTest::qWaitFor(
            [&] {
                outer = desktop().outerRect(c.window->winId());
                return outer.size() != c.window->size() && outer.right() == screen.right() &&
                       outer.bottom() == screen.bottom() - c.bottomGap;
            },
            kCapMs);
        EXPECT_TRUE(placed) << c.name << ": frame " << ::testing::PrintToString(outer) << ", inner "
                            << ::testing::PrintToString(c.window->geometry()) << ", screen "
                            << ::testing::PrintToString(screen) << ", map state"
                            << desktop()
                                   .run(QStringLiteral("xwininfo"),
                                        {QStringLiteral("-id"), QString::number(c.window->winId())})
                                   .section(QStringLiteral("Map State:"), 1, 1)
                                   .section(QLatin1Char('\n'), 0, 0)
                                   .toStdString();
        // The frame is the whole window: the inner one lies within it.
        EXPECT_TRUE(outer.contains(c.window->geometry())) << c.name;
        c.window->hide();
    }
}

}  // namespace
}  // namespace pelikon
