// The settings dialog, through the program's real windows: loading at start, the values in
// effect, OK and cancel, the autostart switch, failing writes and the registration button.
// The gateway is the in-process emulator; the settings live in a private folder and the
// password in the test session's keyring.
#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <functional>
#include <ostream>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/ui/sign_in_dialog.h"
#include "pelikon/build_config.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::control;

using test::BoxRecorder;
using test::execWhile;
using test::TempSettings;
using test::whenShown;

const QString kUser = QStringLiteral("user@pelikon.example");
const QString kPassword = QStringLiteral("s3cret-pw-42");

QString serviceUrl() {
    return QString::fromUtf8(build::kServiceUrl);
}

void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Replaces the field's text as the user does: select all, then type or paste over it.
void typeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->insert(text);
}

class SettingsDialogTest : public ::testing::Test {
  protected:
    static emulator::Config gatewayConfig() {
        auto config = test::quietDemo();
        config.accounts.push_back({kUser.toStdString(), kPassword.toStdString(), 42});
        return config;
    }

    // Every start of a test shares the harness' keyring service, so a stored password is found
    // again.
    ProgramWindows::Options options() {
        ProgramWindows::Options o = program_.options();
        o.settings.autostartDir = autostartDir();
        o.settings.programPath = QStringLiteral("/opt/Pelikon SMS/pelko");
        return o;
    }

    // A program start. The start-up sign-in is held back: each test signs in itself.
    std::unique_ptr<ProgramWindows> start() {
        auto windows = std::make_unique<ProgramWindows>(options());
        return windows;
    }

    // A start whose gateway address in effect (and so the address field) is the emulator.
    std::unique_ptr<ProgramWindows> startOnEmulator() {
        auto windows = start();
        windows->objects().values.setGatewayAddress(emulatorUrl());
        return windows;
    }

    static TForm4& dialog(ProgramWindows& windows) { return *windows.dialogs().settings; }
    static TForm6& signIn(ProgramWindows& windows) { return *windows.dialogs().signIn; }

    QString emulatorUrl() const { return program_.gatewayUrl(); }
    QString autostartDir() const { return autostart_.filePath(QStringLiteral("autostart")); }
    QString autostartEntry() const {
        return QDir(autostartDir()).filePath(QStringLiteral("pelko.desktop"));
    }

    // The settings file as a plain INI reader sees it, without the store in between.
    void storeRaw(const QString& name, const QString& value) const {
        QSettings raw(program_.settingsFile(), QSettings::IniFormat);
        raw.setValue(name, value);
    }
    QVariant storedRaw(const QString& name) const {
        const QSettings raw(program_.settingsFile(), QSettings::IniFormat);
        return raw.value(name);
    }
    QByteArray settingsFileBytes() const {
        QFile in(program_.settingsFile());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The sign-in requests the emulator received (the sender-name queries left out).
    std::vector<emulator::RecordedRequest> signIns() const {
        std::vector<emulator::RecordedRequest> found;
        for (const auto& request : program_.gateway().requests()) {
            if (request.param("login") && request.param("pasw")) found.push_back(request);
        }
        return found;
    }

    QTemporaryDir autostart_;
    test::ProgramHarness program_{gatewayConfig()};
    QList<BoxRequest>& boxes_ = program_.boxes();
};

TEST_F(SettingsDialogTest, WindowHasItsControlsTextsAndPlace) {
    auto windows = start();
    TForm4& form = dialog(*windows);

    EXPECT_EQ(form.objectName(), QStringLiteral("TForm4"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки"));
    // The designed size, wider only where the desktop's font needs room for a text (every text
    // shows whole: window_texts_test.cpp); the controls grow or move by as much.
    const int grown = form.width() - 365;
    EXPECT_GE(grown, 0);
    EXPECT_EQ(form.minimumSize(), QSize(365 + grown, 310));
    EXPECT_EQ(form.maximumSize(), QSize(365 + grown, 310));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = form.frameGeometry();
    EXPECT_EQ(outer.left(), screen.width() - outer.width());
    EXPECT_EQ(outer.top(), screen.height() - outer.height() - 100);

    enum Growth { Stays, Grows, Moves };
    const struct {
        const char* name;
        QRect geometry;
        Growth growth;
    } placed[] = {
        {"PageControl1", {11, 15, 345, 251}, Grows}, {"GroupBox2", {8, 4, 321, 211}, Grows},
        {"Edit4", {16, 36, 289, 21}, Grows},         {"GroupBox1", {8, 4, 321, 213}, Grows},
        {"Image2", {16, 16, 32, 32}, Stays},         {"Label3", {56, 17, 233, 31}, Grows},
        {"Edit1", {16, 71, 204, 21}, Grows},         {"Edit2", {16, 116, 204, 21}, Grows},
        {"Button3", {15, 175, 292, 25}, Grows},      {"Button1", {192, 276, 75, 25}, Moves},
        {"Button2", {280, 276, 75, 25}, Moves},
    };
    for (const auto& c : placed) {
        auto* widget = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        const QRect expected = c.growth == Grows   ? c.geometry.adjusted(0, 0, grown, 0)
                               : c.growth == Moves ? c.geometry.translated(grown, 0)
                                                   : c.geometry;
        EXPECT_EQ(widget->geometry(), expected) << c.name;
    }
    const struct {
        const char* name;
        QPoint at;
    } topLeft[] = {{"Label5", {16, 20}}, {"CheckBox2", {16, 72}}, {"CheckBox3", {16, 99}},
                   {"Label1", {16, 55}}, {"Label2", {16, 100}},   {"CheckBox1", {16, 148}}};
    for (const auto& c : topLeft) {
        auto* widget = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->pos(), c.at) << c.name;
    }

    const std::pair<const char*, const char*> texts[] = {
        {"Label5", "SMS шлюз для отправки сообщений:"},
        {"Label3", "Для авторизации укажите логин и пароль или зарегистрируйте новый аккуант"},
        {"Label1", "Логин (e-mail):"},
        {"Label2", "Пароль:"},
        {"CheckBox2", "Автозапуск программы в месте с Windows"},
        {"CheckBox3", "Проверять обновление программы в Интернет"},
        {"CheckBox1", "Требовать ввод пароля при запуске"},
        {"Button3", "Регистрация нового аккаунта/Востановление пароля"},
        {"Button1", "ОК"},
        {"Button2", "Отмена"},
    };
    for (const auto& [name, text] : texts) {
        const QObject* control = form.findChild<QObject*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->property("text").toString(), QString::fromUtf8(text)) << name;
    }
    const std::pair<const char*, const char*> buddies[] = {
        {"Label5", "Edit4"}, {"Label1", "Edit1"}, {"Label2", "Edit2"}};
    for (const auto& [label, field] : buddies) {
        auto* widget = form.findChild<QLabel*>(QString::fromLatin1(label));
        ASSERT_NE(widget, nullptr) << label;
        ASSERT_NE(widget->buddy(), nullptr) << label;
        EXPECT_EQ(widget->buddy()->objectName(), QString::fromLatin1(field)) << label;
    }

    ASSERT_EQ(control<QTabWidget>(form, "PageControl1")->count(), 2);
    EXPECT_EQ(control<QTabWidget>(form, "PageControl1")->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(control<QTabWidget>(form, "PageControl1")->widget(0),
              control<QWidget>(form, "TabSheet2"));
    EXPECT_EQ(control<QTabWidget>(form, "PageControl1")->tabText(1), QStringLiteral("Подключение"));
    EXPECT_EQ(control<QTabWidget>(form, "PageControl1")->widget(1),
              control<QWidget>(form, "TabSheet1"));
    EXPECT_EQ(control<QTabWidget>(form, "PageControl1")->currentIndex(), 0);
    EXPECT_EQ(control<QGroupBox>(form, "GroupBox2")->parentWidget(),
              control<QWidget>(form, "TabSheet2"));
    EXPECT_EQ(control<QGroupBox>(form, "GroupBox1")->parentWidget(),
              control<QWidget>(form, "TabSheet1"));
    EXPECT_TRUE(control<QGroupBox>(form, "GroupBox1")->title().isEmpty());
    EXPECT_TRUE(control<QGroupBox>(form, "GroupBox2")->title().isEmpty());
    EXPECT_EQ(control<QLineEdit>(form, "Edit2")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QLabel>(form, "Label3")->wordWrap());
    EXPECT_FALSE(control<QLabel>(form, "Image2")->pixmap().isNull());
    EXPECT_TRUE(control<QPushButton>(form, "Button1")->isDefault());
}

TEST_F(SettingsDialogTest, FieldsAreLoadedFromTheStoreAtCreation) {
    const struct {
        const char* ini;
        QString login;
        QString password;
        QString address;
        bool enter;
        bool update;
    } cases[] = {
        // An empty store gives the defaults.
        {"", "", "", serviceUrl(), false, true},
        {"[General]\nlogin=user@pelikon.example\npasw=old-plain\nenter=1\nupdate=0\n"
         "web=http://gw.example:8080\n",
         kUser, "old-plain", "http://gw.example:8080", true, false},
        // Any non-zero number is true; a value that is no number gives the default.
        {"[General]\nlogin=пользователь@пеликан.рф\nenter=7\nupdate=abc\nweb=\n",
         QStringLiteral("пользователь@пеликан.рф"), "", "", true, true},
        {"[General]\nenter=0\nupdate=-1\n", "", "", serviceUrl(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const TempSettings scope;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(scope.file()).path()));
        QFile file(scope.file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.ini);
        file.close();

        auto windows = start();
        TForm4& form = dialog(*windows);
        const ValuesInEffect& values = windows->objects().values;
        EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), c.login);
        EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), c.password);
        EXPECT_EQ(control<QLineEdit>(form, "Edit4")->text(), c.address);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox1")->isChecked(), c.enter);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox3")->isChecked(), c.update);
        EXPECT_FALSE(control<QCheckBox>(form, "CheckBox2")->isChecked());
        EXPECT_EQ(values.login(), c.login);
        EXPECT_EQ(values.password(), c.password);
        EXPECT_EQ(values.gatewayAddress(), c.address);
        EXPECT_TRUE(boxes_.isEmpty());
    }
}

TEST_F(SettingsDialogTest, AValueTheStoreCannotReadIsReportedAndTheRestStillLoad) {
    // "a, b" unquoted is a list to the INI reader, not text: the store refuses it.
    const struct {
        const char* bad;
        QString login;
        QString address;
        bool enter;
    } cases[] = {
        {"web", kUser, serviceUrl(), true},
        {"login", "", "http://gw.example", true},
        {"enter", kUser, "http://gw.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        const TempSettings scope;
        const QString bad = QString::fromLatin1(c.bad);
        {
            QSettings raw(scope.file(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("login"), kUser);
            raw.setValue(QStringLiteral("pasw"), QStringLiteral("plain"));
            raw.setValue(QStringLiteral("enter"), QStringLiteral("1"));
            raw.setValue(QStringLiteral("update"), QStringLiteral("0"));
            raw.setValue(QStringLiteral("web"), QStringLiteral("http://gw.example"));
        }
        {
            QFile file(scope.file());
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("[General]\n" + bad.toLatin1() + "=a, b\n");
        }
        boxes_.clear();

        auto windows = start();
        TForm4& form = dialog(*windows);
        // Reported once by this dialog (the account dialog reads the login for itself).
        QList<BoxRequest> reported;
        for (const BoxRequest& box : boxes_) {
            if (box.parent == &form) reported.append(box);
        }
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.front().icon, BoxIcon::Error);
        EXPECT_TRUE(reported.front().text.contains(u'«' + bad + u'»'))
            << reported.front().text.toStdString();
        EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), c.login);
        EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), QStringLiteral("plain"));
        EXPECT_EQ(control<QLineEdit>(form, "Edit4")->text(), c.address);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox1")->isChecked(), c.enter);
        EXPECT_FALSE(control<QCheckBox>(form, "CheckBox3")->isChecked());
    }
}

TEST_F(SettingsDialogTest, TheFieldsAreTheValuesInEffect) {
    auto windows = start();
    TForm4& form = dialog(*windows);
    ValuesInEffect& values = windows->objects().values;
    const struct {
        QLineEdit* field;
        const QString& (ValuesInEffect::*get)() const;
        void (ValuesInEffect::*set)(const QString&);
    } cases[] = {
        {control<QLineEdit>(form, "Edit4"), &ValuesInEffect::gatewayAddress,
         &ValuesInEffect::setGatewayAddress},
        {control<QLineEdit>(form, "Edit1"), &ValuesInEffect::login, &ValuesInEffect::setLogin},
        {control<QLineEdit>(form, "Edit2"), &ValuesInEffect::password,
         &ValuesInEffect::setPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        // An edit is the value at once.
        typeInto(c.field, QStringLiteral("typed"));
        EXPECT_EQ((values.*c.get)(), QStringLiteral("typed"));
        // A value set elsewhere (a sign-in) shows in the field.
        (values.*c.set)(QStringLiteral("set elsewhere"));
        EXPECT_EQ(c.field->text(), QStringLiteral("set elsewhere"));
    }
}

TEST_F(SettingsDialogTest, GatewayFieldsTakeOnlyWhatWindows1251Holds) {
    // Which characters get in is the filter's own test; here, that each gateway field has it.
    auto windows = start();
    TForm4& form = dialog(*windows);
    for (const char* name : {"Edit1", "Edit2", "Edit4"}) {
        SCOPED_TRACE(name);
        QLineEdit* field = control<QLineEdit>(form, name);
        field->clear();
        field->insert(QStringLiteral("Иван"));
        field->insert(QStringLiteral("日本"));
        EXPECT_EQ(field->text(), QStringLiteral("Иван"));
    }
}

TEST_F(SettingsDialogTest, CancelStoresNothingAndKeepsTheEditsInEffect) {
    const std::pair<const char*, std::function<void(TForm4&)>> ways[] = {
        {"Отмена", [](TForm4& form) { control<QPushButton>(form, "Button2")->click(); }},
        {"Escape",
         [](TForm4& form) { pressKey(control<QLineEdit>(form, "Edit4"), Qt::Key_Escape); }},
        {"close box", [](TForm4& form) { form.close(); }},
    };
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        const TempSettings scope;
        {
            QSettings raw(scope.file(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("web"), QStringLiteral("http://stored.invalid"));
            raw.setValue(QStringLiteral("login"), QStringLiteral("stored@pelikon.example"));
        }
        const QSettings stored(scope.file(), QSettings::IniFormat);
        const QStringList keysBefore = stored.allKeys();
        program_.gateway().clearRecord();

        auto windows = start();
        TForm4& form = dialog(*windows);
        ASSERT_EQ(control<QLineEdit>(form, "Edit4")->text(),
                  QStringLiteral("http://stored.invalid"));
        const int result = execWhile(form, [&] {
            typeInto(control<QLineEdit>(form, "Edit4"), emulatorUrl());
            typeInto(control<QLineEdit>(form, "Edit1"), QStringLiteral("demo@pelikon.example"));
            control<QCheckBox>(form, "CheckBox2")->setChecked(true);
            cancel(form);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());

        // The next gateway request goes to the edited address.
        EXPECT_EQ(
            signIn(*windows).SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo")),
            100);
        EXPECT_EQ(signIns().size(), 1u);

        // The store still holds what it held, and no autostart entry was made.
        const QSettings after(scope.file(), QSettings::IniFormat);
        EXPECT_EQ(after.value(QStringLiteral("web")).toString(),
                  QStringLiteral("http://stored.invalid"));
        EXPECT_EQ(after.value(QStringLiteral("login")).toString(),
                  QStringLiteral("stored@pelikon.example"));
        EXPECT_EQ(after.allKeys(), keysBefore);
        EXPECT_FALSE(QFileInfo::exists(autostartEntry()));

        // Opened again, the dialog shows the edits, not the store.
        QString shownAddress;
        QString shownLogin;
        execWhile(form, [&] {
            shownAddress = control<QLineEdit>(form, "Edit4")->text();
            shownLogin = control<QLineEdit>(form, "Edit1")->text();
            control<QPushButton>(form, "Button2")->click();
        });
        EXPECT_EQ(shownAddress, emulatorUrl());
        EXPECT_EQ(shownLogin, QStringLiteral("demo@pelikon.example"));
    }
}

TEST_F(SettingsDialogTest, CancellingAfterEditingTheLoginStillShowsItInTheBar) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    TForm1& main = windows->main();
    whenShown(form, [&] {
        typeInto(control<QLineEdit>(form, "Edit1"), QStringLiteral("typed@pelikon.example"));
        control<QPushButton>(form, "Button2")->click();
    });
    main.ToolButton7Click();

    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(control<QLabel>(main, "LabelLogin")->text(), QStringLiteral("typed@pelikon.example"));
    EXPECT_FALSE(storedRaw(QStringLiteral("login")).isValid());
    EXPECT_TRUE(program_.gateway().requests().empty());
}

TEST_F(SettingsDialogTest, OkStoresEveryValueAndSignsIn) {
    const struct {
        bool enter;
        bool update;
        const char* enterText;
        const char* updateText;
    } cases[] = {{true, false, "1", "0"}, {false, true, "0", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enterText);
        const TempSettings scope;
        const auto raw = [&scope](const char* name) {
            return QSettings(scope.file(), QSettings::IniFormat).value(QString::fromLatin1(name));
        };
        program_.gateway().clearRecord();
        {
            auto windows = start();
            TForm4& form = dialog(*windows);
            TForm1& main = windows->main();
            whenShown(form, [&] {
                control<QTabWidget>(form, "PageControl1")
                    ->setCurrentWidget(control<QWidget>(form, "TabSheet1"));
                typeInto(control<QLineEdit>(form, "Edit1"), kUser);
                typeInto(control<QLineEdit>(form, "Edit2"), kPassword);
                control<QCheckBox>(form, "CheckBox1")->setChecked(c.enter);
                control<QTabWidget>(form, "PageControl1")
                    ->setCurrentWidget(control<QWidget>(form, "TabSheet2"));
                typeInto(control<QLineEdit>(form, "Edit4"), emulatorUrl());
                control<QCheckBox>(form, "CheckBox3")->setChecked(c.update);
                control<QPushButton>(form, "Button1")->click();
            });
            main.ToolButton7Click();

            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(raw("login").toString(), kUser);
            EXPECT_EQ(raw("pasw").toString(), SettingsStore::passwordMarker());
            QFile file(scope.file());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8()));
            EXPECT_EQ(raw("enter").toString(), QString::fromLatin1(c.enterText));
            EXPECT_EQ(raw("update").toString(), QString::fromLatin1(c.updateText));
            EXPECT_EQ(raw("web").toString(), emulatorUrl());

            // Signed in with the fields: the bar shows the account.
            const auto requests = signIns();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests.front().param("login"), kUser.toStdString());
            EXPECT_EQ(requests.front().param("pasw"), kPassword.toStdString());
            EXPECT_EQ(control<QLabel>(main, "LabelLogin")->text(), kUser);
            EXPECT_EQ(control<QLabel>(main, "LabelBalans")->text(),
                      QStringLiteral("баланс: 42 SMS"));
            EXPECT_TRUE(boxes_.isEmpty());
        }

        // The next start loads what was stored, the password back from the keyring.
        auto next = start();
        TForm4& form = dialog(*next);
        EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), kUser);
        EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), kPassword);
        EXPECT_EQ(control<QLineEdit>(form, "Edit4")->text(), emulatorUrl());
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox1")->isChecked(), c.enter);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox3")->isChecked(), c.update);
    }
}

TEST_F(SettingsDialogTest, TheLowBalanceThresholdIsLoadedStoredAndLabelled) {
    {
        auto windows = startOnEmulator();
        TForm4& form = dialog(*windows);
        auto* threshold = control<QSpinBox>(form, "EditLowBalance");
        EXPECT_EQ(threshold->value(), 50);  // nothing stored yet
        EXPECT_EQ(control<QLabel>(form, "LabelLowBalance")->buddy(), threshold);
        EXPECT_EQ(control<QLabel>(form, "LabelLowBalance")->text(),
                  QStringLiteral("Предупреждать, когда баланс ниже"));
        EXPECT_EQ(threshold->suffix(), QStringLiteral(" SMS"));
        EXPECT_EQ(threshold->minimum(), 0);  // 0: never warn
        whenShown(form, [&] {
            threshold->setValue(0);
            control<QPushButton>(form, "Button1")->click();
        });
        windows->main().ToolButton7Click();
        EXPECT_EQ(storedRaw(QStringLiteral("lowBalance")).toString(), QStringLiteral("0"));
    }
    storeRaw(QStringLiteral("lowBalance"), QStringLiteral("120"));
    auto next = start();
    EXPECT_EQ(control<QSpinBox>(dialog(*next), "EditLowBalance")->value(), 120);
}

TEST_F(SettingsDialogTest, QuietHoursAreOffUntilTurnedOnAndNamedForAssistiveTechnology) {
    {
        auto windows = startOnEmulator();
        TForm4& form = dialog(*windows);
        auto* on = control<QCheckBox>(form, "CheckQuietHours");
        auto* from = control<QTimeEdit>(form, "EditQuietFrom");
        auto* until = control<QTimeEdit>(form, "EditQuietUntil");
        EXPECT_FALSE(on->isChecked());
        EXPECT_EQ(on->text(), QStringLiteral("Не отправлять рассылки с"));
        EXPECT_EQ(from->time(), QTime(21, 0));
        EXPECT_EQ(until->time(), QTime(9, 0));
        EXPECT_FALSE(from->isEnabled()) << "the times wait for the check box";
        EXPECT_EQ(from->accessibleName(), on->text());
        EXPECT_EQ(control<QLabel>(form, "LabelQuietUntil")->buddy(), until);
        whenShown(form, [&] {
            on->setChecked(true);
            EXPECT_TRUE(until->isEnabled());
            from->setTime(QTime(22, 30));
            control<QPushButton>(form, "Button1")->click();
        });
        windows->main().ToolButton7Click();
        EXPECT_EQ(storedRaw(QStringLiteral("quietHours")).toString(), QStringLiteral("1"));
        EXPECT_EQ(storedRaw(QStringLiteral("quietFrom")).toString(), QStringLiteral("22:30"));
    }
    auto next = start();
    EXPECT_TRUE(control<QCheckBox>(dialog(*next), "CheckQuietHours")->isChecked());
    EXPECT_EQ(control<QTimeEdit>(dialog(*next), "EditQuietFrom")->time(), QTime(22, 30));
}

TEST_F(SettingsDialogTest, OkWithEmptyLoginAndPasswordStoresThemEmptyAndSignsInWithThem) {
    storeRaw(QStringLiteral("login"), QStringLiteral("old@pelikon.example"));
    storeRaw(QStringLiteral("pasw"), QStringLiteral("old-plain"));
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    ASSERT_EQ(control<QLineEdit>(form, "Edit2")->text(), QStringLiteral("old-plain"));

    const int result = execWhile(form, [&] {
        control<QLineEdit>(form, "Edit1")->clear();
        control<QLineEdit>(form, "Edit2")->clear();
        control<QPushButton>(form, "Button1")->click();
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(storedRaw(QStringLiteral("login")), QVariant(QString()));
    EXPECT_EQ(storedRaw(QStringLiteral("pasw")), QVariant(QString()));
    const auto requests = signIns();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests.front().target.find("login=&pasw="), std::string::npos)
        << requests.front().target;
    // The gateway refuses, and the account dialog says so.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_.front().text, QStringLiteral("Указанные логин или пароль не верные"));
}

TEST_F(SettingsDialogTest, EnterInAFieldPressesOk) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    const int result = execWhile(form, [&] {
        control<QTabWidget>(form, "PageControl1")
            ->setCurrentWidget(control<QWidget>(form, "TabSheet1"));
        control<QLineEdit>(form, "Edit1")->setFocus();
        typeInto(control<QLineEdit>(form, "Edit1"), QStringLiteral("demo@pelikon.example"));
        pressKey(control<QLineEdit>(form, "Edit1"), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(storedRaw(QStringLiteral("login")).toString(),
              QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(signIns().size(), 1u);
}

TEST_F(SettingsDialogTest, AutostartSwitchIsStoredAndShownAtTheNextStart) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        {
            auto windows = startOnEmulator();
            TForm4& form = dialog(*windows);
            EXPECT_EQ(control<QCheckBox>(form, "CheckBox2")->isChecked(),
                      !on);  // what the previous round left
            execWhile(form, [&] {
                control<QCheckBox>(form, "CheckBox2")->setChecked(on);
                control<QPushButton>(form, "Button1")->click();
            });
        }
        // Switched off, the entry stays, hidden.
        QFile entry(autostartEntry());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Pelikon SMS/pelko\"")))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(on ? QStringLiteral("Hidden=false") : QStringLiteral("Hidden=true")))
            << text.toStdString();

        auto next = start();
        EXPECT_EQ(control<QCheckBox>(dialog(*next), "CheckBox2")->isChecked(), on);
    }
}

TEST_F(SettingsDialogTest, AFailingWriteStopsOkAndTheDialogStaysOpen) {
    const struct {
        const char* blocked;
        const char* named;  // the error's text names what failed
        bool autostartWritten;
    } cases[] = {
        {"autostart entry", "pelko.desktop", false},
        {"settings file", "«login»", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        const TempSettings scope;
        QTemporaryDir autostart;
        ProgramWindows::Options options = this->options();
        options.settings.autostartDir = autostart.path();
        auto windows = std::make_unique<ProgramWindows>(options);
        windows->objects().values.setGatewayAddress(emulatorUrl());
        TForm4& form = dialog(*windows);
        // A folder where the file should be: it cannot be written.
        const bool autostartBlocked = !c.autostartWritten;
        ASSERT_TRUE(
            QDir().mkpath(autostartBlocked ? autostart.filePath("pelko.desktop") : scope.file()));
        boxes_.clear();
        program_.gateway().clearRecord();

        bool openAfterOk = false;
        const int result = execWhile(form, [&] {
            typeInto(control<QLineEdit>(form, "Edit1"), kUser);
            control<QCheckBox>(form, "CheckBox2")->setChecked(true);
            control<QPushButton>(form, "Button1")->click();
            openAfterOk = form.isVisible();
            control<QPushButton>(form, "Button2")->click();
        });

        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_EQ(boxes_.front().icon, BoxIcon::Error);
        EXPECT_EQ(boxes_.front().caption, QStringLiteral("Pelikon"));
        EXPECT_TRUE(boxes_.front().text.contains(QString::fromUtf8(c.named)))
            << boxes_.front().text.toStdString();
        EXPECT_TRUE(program_.gateway().requests().empty());
        EXPECT_EQ(windows->objects().settings.IsAutostartOn(), c.autostartWritten);
        if (autostartBlocked) {
            // Stopped before the login.
            EXPECT_FALSE(
                QSettings(scope.file(), QSettings::IniFormat).contains(QStringLiteral("login")));
        }
    }
}

TEST_F(SettingsDialogTest, RegistrationButtonOpensTheAccountDialogOnItsRegistrationPage) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    TForm6& account = signIn(*windows);
    ASSERT_EQ(account.Tag, 0);

    bool settingsShown = false;
    QWidget* modal = nullptr;
    int tag = -1;
    int mode = -1;
    int page = -1;
    execWhile(form, [&] {
        whenShown(account, [&] {
            settingsShown = form.isVisible();
            modal = QApplication::activeModalWidget();
            tag = account.Tag;
            mode = control<QComboBox>(account, "ComboBox1")->currentIndex();
            page = control<QStackedWidget>(account, "Notebook1")->currentIndex();
            control<QPushButton>(account, "Button1")->click();  // "Отмена"
        });
        control<QTabWidget>(form, "PageControl1")
            ->setCurrentWidget(control<QWidget>(form, "TabSheet1"));
        control<QPushButton>(form, "Button3")->click();
        control<QPushButton>(form, "Button2")->click();
    });

    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(modal, &account);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(mode, TForm6::RegistrationMode);
    EXPECT_EQ(page, TForm6::RegistrationMode);
    // Opened from here, its cancel only closed it; and Tag stays 1 for the run.
    EXPECT_FALSE(account.isVisible());
    EXPECT_FALSE(windows->main().ExitRequested);
    EXPECT_EQ(account.Tag, 1);
}

}  // namespace
}  // namespace pelikon
