// Buying in the demo, in the regional format the process was started with (CTest runs it under
// a Russian desktop's locale and under C): the demo's service writes its price the way the
// buying dialog reads it, so "Купить" opens the shop page instead of an error.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/demo_run.h"
#include "gateway/core/account.h"
#include "gateway/ui/buy_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

using test::control;

constexpr int kCapMs = 60000;  // a cap on waiting for the service, not a speed target

// The decimal separator each regional format the test is started with has.
QString separatorOf(const QString& locale) {
    if (locale.startsWith(QLatin1String("ru_RU"))) return QStringLiteral(",");
    if (locale == QLatin1String("C")) return QStringLiteral(".");
    return {};
}

TEST(DemoBuy, TheDemosPriceBuysInTheUsersRegionalFormat) {
    // The environment really gives that format, so the check below cannot pass by accident.
    const QString locale = qEnvironmentVariable("LC_ALL");
    const QString point = separatorOf(locale);
    ASSERT_FALSE(point.isEmpty()) << "started with LC_ALL=" << locale.toStdString();
    ASSERT_EQ(QLocale::system().decimalPoint(), point);
    ASSERT_EQ(QLocale().decimalPoint(), point);

    test::TempSettings settings;
    QTemporaryDir data;
    test::BoxRecorder boxes;
    DemoRun::Options options;
    options.paths = demo::Paths::under(data.path());
    options.keyringService = test::uniqueKeyringService();
    DemoRun run(options);
    ProgramWindows::Options windowOptions = run.programOptions();
    windowOptions.main.trayAvailable = true;
    ProgramWindows windows(windowOptions);
    windows.start();
    run.started(windows.main());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.objects().account.signedInLogin() == QLatin1String(demo::kLogin); },
        kCapMs));

    QStringList opened;
    const WebOpener previous = setWebOpener([&](const QString& url) { opened << url; });
    TForm10& dialog = *windows.dialogs().buy;
    QString price;
    bool stayedOpen = false;
    test::whenShown(dialog, [&] {
        price = control<QLabel>(dialog, "Label4")->text();
        control<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("3"));
        control<QPushButton>(dialog, "Button1")->click();
        stayedOpen = dialog.isVisible();
    });
    // "Пополнить баланс SMS" in the tray menu.
    control<QAction>(windows.main(), "SMS3")->trigger();
    setWebOpener(previous);

    EXPECT_EQ(price, QStringLiteral("1") + point + QStringLiteral("20 руб."));
    EXPECT_FALSE(stayedOpen);
    // 3 × 1,20 = 3,6 with the user's separator; the address carries it percent-encoded.
    const QString encodedPoint = QString::fromLatin1(QUrl::toPercentEncoding(point));
    EXPECT_EQ(
        opened,
        QStringList{run.address() + QStringLiteral("/page.asp?page=shopin&sid=1&price=3") +
                    encodedPoint + QStringLiteral("6&sids=111345&email=demo%40pelikon.example")});
    // Only the welcome: no error box.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes.front().icon, BoxIcon::Information);
    EXPECT_EQ(boxes.boxes.front().caption, QStringLiteral("Pelikon — демо"));
}

}  // namespace
}  // namespace pelikon
