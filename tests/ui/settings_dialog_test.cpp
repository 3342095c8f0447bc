// The settings dialog, through the program's real windows: its controls, texts and place, the
// fields as the values in effect, the low balance and quiet hours settings, Enter for OK and the
// registration button. The gateway is the in-process emulator; the settings live in a private
// folder and the password in the test session's keyring.
#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <utility>

#include "base/values_in_effect.h"
#include "gateway/ui/sign_in_dialog.h"
#include "settings_dialog_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::execWhile;
using test::pressKey;
using test::SettingsDialogTest;
using test::typeInto;
using test::whenShown;

// Checks the dialog as the user meets it: its layout and texts, the tie between the fields and the
// values in effect, the optional settings, and what the keyboard and the registration button do.
// Tests that press OK start on the emulator, because OK also signs in with the fields. Steps on
// the open dialog are arranged before the call that opens it, since that call returns only once
// the dialog has closed. Where a setting must last, a second program start reads it back from the
// same file.
TEST_F(SettingsDialogTest, WindowHasItsControlsTextsAndPlace) {
    auto windows = start();
    TForm4& form = dialog(*windows);

    EXPECT_EQ(form.objectName(), QStringLiteral("TForm4"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Настройки"));
    // The designed size, wider only where the desktop's font needs room for a text (every text
    // shows whole: window_texts_test.cpp); the controls grow or move by as much.
    const int grown = form.width() - 365;
    // The width may exceed the designed 365 but not fall below it. All the geometry checks that
    // follow are based on this difference.
    EXPECT_GE(grown, 0);
    // Equal minimum and maximum sizes mean that the user cannot resize the window. Only the width
    // takes up the growth; the height stays 310.
    EXPECT_EQ(form.minimumSize(), QSize(365 + grown, 310));
    EXPECT_EQ(form.maximumSize(), QSize(365 + grown, 310));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Tool));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = form.frameGeometry();
    // The window sits at the right edge of the whole screen, 100 pixels above its bottom, measured
    // with its frame. On a 1920 by 1080 screen an outer size of 365 by 310 would give left 1555
    // and top 670.
    EXPECT_EQ(outer.left(), screen.width() - outer.width());
    EXPECT_EQ(outer.top(), screen.height() - outer.height() - 100);

    // How a control takes up the extra width: it keeps its rectangle, gets wider, or shifts right
    // at its old width.
    enum Growth { Stays, Grows, Moves };
    // Rectangles at the designed width, each relative to the control's own parent and not to the
    // window.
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
        // With a window 15 pixels wider, PageControl1 is expected at width 360 instead of 345, and
        // Button1 at x 207 instead of 192 with its width still 75.
        const QRect expected = c.growth == Grows   ? c.geometry.adjusted(0, 0, grown, 0)
                               : c.growth == Moves ? c.geometry.translated(grown, 0)
                                                   : c.geometry;
        EXPECT_EQ(widget->geometry(), expected) << c.name;
    }
    // For these only the corner is compared, so their size may follow the font.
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

    // Compared character for character, so a change to a text in the dialog has to be repeated
    // here.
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
        // The local name hides the control() helper inside this loop. Reading the "text" property
        // serves labels, check boxes and buttons alike, without a cast to their classes.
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
    // The page names run against the tab order: TabSheet2 is the first tab, with the gateway
    // address, and TabSheet1 the second, with the login and password.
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
    // The default button is the one QDialog clicks on Enter, which EnterInAFieldPressesOk relies
    // on.
    EXPECT_TRUE(control<QPushButton>(form, "Button1")->isDefault());
}

// Tests both directions for the three gateway fields. No OK is pressed in between: field and value
// follow each other directly, which is also why cancelling does not take an edit back.
TEST_F(SettingsDialogTest, TheFieldsAreTheValuesInEffect) {
    auto windows = start();
    TForm4& form = dialog(*windows);
    ValuesInEffect& values = windows->objects().values;
    // Pairs a field with its getter and setter as member pointers, so one loop body serves all
    // three.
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
        // The text set here differs from the one typed, so a field that had merely kept its own
        // text would fail.
        EXPECT_EQ(c.field->text(), QStringLiteral("set elsewhere"));
    }
}

TEST_F(SettingsDialogTest, GatewayFieldsTakeOnlyWhatWindows1251Holds) {
    // Which characters get in is the filter's own test; here, that each gateway field has it.
    auto windows = start();
    TForm4& form = dialog(*windows);
    // The three fields whose texts go to the gateway: login, password and address.
    for (const char* name : {"Edit1", "Edit2", "Edit4"}) {
        SCOPED_TRACE(name);
        QLineEdit* field = control<QLineEdit>(form, name);
        field->clear();
        field->insert(QStringLiteral("Иван"));
        field->insert(QStringLiteral("日本"));
        // Windows-1251 has Cyrillic letters but no Japanese ones, so the second insert adds
        // nothing, and the text that was already there remains.
        EXPECT_EQ(field->text(), QStringLiteral("Иван"));
    }
}

// The first start checks the default and stores a new value through OK; the second loads a value
// written straight to the file. Loading and storing are thus tested apart from each other.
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
            // Zero is the case at risk: it has to be stored as a value of its own and not be taken
            // for "nothing stored", which would bring back 50.
            threshold->setValue(0);
            control<QPushButton>(form, "Button1")->click();
        });
        windows->main().ToolButton7Click();
        EXPECT_EQ(storedRaw(QStringLiteral("lowBalance")).toString(), QStringLiteral("0"));
    }
    // Written after the first windows are gone, so the next start is the first to see it. 120 is
    // neither the default nor the value stored before.
    storeRaw(QStringLiteral("lowBalance"), QStringLiteral("120"));
    auto next = start();
    EXPECT_EQ(control<QSpinBox>(dialog(*next), "EditLowBalance")->value(), 120);
}

// Follows the quiet hours from their defaults through OK into the file and back at the next start.
// The default span runs over midnight, from 21:00 to 9:00.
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
        // The time field has no label of its own to be read out; the check box in front of it
        // serves as one, so the field carries the same text as its accessible name.
        EXPECT_EQ(from->accessibleName(), on->text());
        EXPECT_EQ(control<QLabel>(form, "LabelQuietUntil")->buddy(), until);
        whenShown(form, [&] {
            on->setChecked(true);
            // Checked while the dialog is open: ticking the box has to enable the times at once,
            // before OK.
            EXPECT_TRUE(until->isEnabled());
            from->setTime(QTime(22, 30));
            control<QPushButton>(form, "Button1")->click();
        });
        windows->main().ToolButton7Click();
        EXPECT_EQ(storedRaw(QStringLiteral("quietHours")).toString(), QStringLiteral("1"));
        // Times are stored as hours and minutes in plain text.
        EXPECT_EQ(storedRaw(QStringLiteral("quietFrom")).toString(), QStringLiteral("22:30"));
    }
    auto next = start();
    EXPECT_TRUE(control<QCheckBox>(dialog(*next), "CheckQuietHours")->isChecked());
    // 22:30 is not the default 21:00, so it can only have come from the file.
    EXPECT_EQ(control<QTimeEdit>(dialog(*next), "EditQuietFrom")->time(), QTime(22, 30));
}

// The key goes to the line edit, which lets it through to the dialog, and the dialog clicks its
// default button. A stored login and a sign-in show that this was the full OK.
TEST_F(SettingsDialogTest, EnterInAFieldPressesOk) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    const int result = execWhile(form, [&] {
        // Edit1 is on the second tab, and a field on a hidden page cannot take the focus, so the
        // page is brought up first.
        control<QTabWidget>(form, "PageControl1")
            ->setCurrentWidget(control<QWidget>(form, "TabSheet1"));
        control<QLineEdit>(form, "Edit1")->setFocus();
        typeInto(control<QLineEdit>(form, "Edit1"), QStringLiteral("demo@pelikon.example"));
        pressKey(control<QLineEdit>(form, "Edit1"), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(storedRaw(QStringLiteral("login")).toString(),
              QStringLiteral("demo@pelikon.example"));
    // Exactly one: the key must not set off OK twice.
    EXPECT_EQ(signIns().size(), 1u);
}

// Two modal dialogs are nested here: the account dialog opens over the settings dialog and has to
// close before the settings dialog gets control back.
TEST_F(SettingsDialogTest, RegistrationButtonOpensTheAccountDialogOnItsRegistrationPage) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    TForm6& account = signIn(*windows);
    // The starting value matters, as the button is expected to change it to 1.
    ASSERT_EQ(account.Tag, 0);

    bool settingsShown = false;
    QWidget* modal = nullptr;
    // -1 is no value the checks below accept, so they fail if the account dialog is never shown.
    int tag = -1;
    int mode = -1;
    int page = -1;
    execWhile(form, [&] {
        // Has to be arranged before Button3 is clicked, because that click returns only after the
        // account dialog has closed. What it sees is copied out and compared at the end.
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
        // Reached once the account dialog is gone; it ends the settings dialog and with it the
        // outer call.
        control<QPushButton>(form, "Button2")->click();
    });

    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(modal, &account);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(mode, TForm6::RegistrationMode);
    // The mode list and the page stack share their numbering, so one constant describes both.
    EXPECT_EQ(page, TForm6::RegistrationMode);
    // Opened from here, its cancel only closed it; and Tag stays 1 for the run.
    EXPECT_FALSE(account.isVisible());
    // Cancelling the account dialog from here must not be taken for a wish to leave the program.
    EXPECT_FALSE(windows->main().ExitRequested);
    EXPECT_EQ(account.Tag, 1);
}

}  // namespace
}  // namespace pelikon
