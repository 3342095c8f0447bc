// The settings dialog's values: loaded at start, stored by OK, kept by cancel, failing writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "pelikon/build_config.h"
#include "settings_dialog_fixture.h"
#include "support/controls.h"
#include "support/modal.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::control;
using test::execWhile;
using test::kPassword;
using test::kUser;
using test::pressKey;
using test::SettingsDialogTest;
using test::TempSettings;
using test::typeInto;
using test::whenShown;

// Runs the settings dialog through whole program starts and compares the controls, the values in
// effect, the settings file and the requests the emulator received. Rounds that need a settings
// file of their own create a TempSettings before the windows, because the dialog loads its fields
// while the windows are built. The emulator's record and the list of message boxes belong to the
// fixture and outlive a round, so a looping test that counts them clears them first or expects
// none at all. The dialog runs modally, so the user's steps are handed over as a function that
// runs while it is open.
QString serviceUrl() {
    // The address expected wherever the file has no readable "web" value.
    return QString::fromUtf8(build::kServiceUrl);
}

// The file is written as literal text, so the cases can hold what the store itself would not
// write. Both the controls and the values in effect are compared, as loading has to reach the two
// alike.
TEST_F(SettingsDialogTest, FieldsAreLoadedFromTheStoreAtCreation) {
    // A missing key and an empty one differ: without "web" the address is the service's, while
    // "web=" gives an empty address. In the last case -1 counts as true for "update" because it is
    // not zero.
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
        // Has to come before start(): the windows read the file while they are created.
        const TempSettings scope;
        // Opening a file for writing creates the file but not its folder, so the folder is made
        // first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(scope.file()).path()));
        QFile file(scope.file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.ini);
        // Closing writes out the buffered text; the program opens the same file right after.
        file.close();

        auto windows = start();
        TForm4& form = dialog(*windows);
        const ValuesInEffect& values = windows->objects().values;
        EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), c.login);
        EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), c.password);
        EXPECT_EQ(control<QLineEdit>(form, "Edit4")->text(), c.address);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox1")->isChecked(), c.enter);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox3")->isChecked(), c.update);
        // Autostart is no key of this file. The box follows the entry in the autostart folder, and
        // no round makes one.
        EXPECT_FALSE(control<QCheckBox>(form, "CheckBox2")->isChecked());
        EXPECT_EQ(values.login(), c.login);
        EXPECT_EQ(values.password(), c.password);
        EXPECT_EQ(values.gatewayAddress(), c.address);
        // The unreadable number "abc" falls back to its default without a message. The list is not
        // cleared between rounds, so a box from an earlier round would show here too.
        EXPECT_TRUE(boxes_.isEmpty());
    }
}

// One key at a time is spoiled in an otherwise good file. The dialog has to name that key in a
// single error box, give it its default and still take the other values from the file.
TEST_F(SettingsDialogTest, AValueTheStoreCannotReadIsReportedAndTheRestStillLoad) {
    // "a, b" unquoted is a list to the INI reader, not text: the store refuses it.
    const struct {
        // The key that gets the unreadable value; the other columns are what the dialog then
        // shows. For "web" the address falls back to the service's, for "login" the field is
        // empty, for "enter" the box is off.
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
            // The braces end this object's life before the file is opened again: QSettings may
            // hold its changes back until it is destroyed, and the line appended below has to come
            // last.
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
        // Drops the boxes of the round before, which would otherwise be searched again below.
        boxes_.clear();

        auto windows = start();
        TForm4& form = dialog(*windows);
        // Reported once by this dialog (the account dialog reads the login for itself).
        QList<BoxRequest> reported;
        for (const BoxRequest& box : boxes_) {
            // The dialog is the parent of its own boxes, which tells them from those another
            // window raised over the same key.
            if (box.parent == &form) reported.append(box);
        }
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.front().icon, BoxIcon::Error);
        // The key's name in guillemets is what tells the user which value was refused.
        EXPECT_TRUE(reported.front().text.contains(u'«' + bad + u'»'))
            << reported.front().text.toStdString();
        EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), c.login);
        EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), QStringLiteral("plain"));
        EXPECT_EQ(control<QLineEdit>(form, "Edit4")->text(), c.address);
        EXPECT_EQ(control<QCheckBox>(form, "CheckBox1")->isChecked(), c.enter);
        // "update" is on by default and was stored as 0, so an unticked box proves that the value
        // came from the file.
        EXPECT_FALSE(control<QCheckBox>(form, "CheckBox3")->isChecked());
    }
}

// Cancelling means not storing; it does not take the edits back. The fields are the values in
// effect, so what was typed holds for the rest of the run while the file keeps the old values.
TEST_F(SettingsDialogTest, CancelStoresNothingAndKeepsTheEditsInEffect) {
    // Three ways out that must act alike. Escape is sent to a field and not to the dialog: the
    // line edit does not use the key, so Qt passes it up to the dialog, which rejects.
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
        // Comparing the whole key list later also catches a key that cancel would have added,
        // which comparing the two known values would miss.
        const QStringList keysBefore = stored.allKeys();
        // The emulator serves all three rounds, and the count of sign-ins below is for this round
        // alone.
        program_.gateway().clearRecord();

        auto windows = start();
        TForm4& form = dialog(*windows);
        ASSERT_EQ(control<QLineEdit>(form, "Edit4")->text(),
                  QStringLiteral("http://stored.invalid"));
        // The steps run inside the dialog's modal loop, and the last of them has to close it, or
        // the call would not return.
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
        // The file names a host other than the emulator, so a request recorded here can only have
        // used the typed address.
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
        // The texts are copied while the dialog is open and compared after it has closed. Button2
        // ends this second showing whichever way ended the first.
        execWhile(form, [&] {
            shownAddress = control<QLineEdit>(form, "Edit4")->text();
            shownLogin = control<QLineEdit>(form, "Edit1")->text();
            control<QPushButton>(form, "Button2")->click();
        });
        EXPECT_EQ(shownAddress, emulatorUrl());
        EXPECT_EQ(shownLogin, QStringLiteral("demo@pelikon.example"));
    }
}

// Goes through the main window's button instead of running the dialog directly, because the bar
// belongs to the main window and is what has to show the typed login.
TEST_F(SettingsDialogTest, CancellingAfterEditingTheLoginStillShowsItInTheBar) {
    auto windows = startOnEmulator();
    TForm4& form = dialog(*windows);
    TForm1& main = windows->main();
    // Arranged before the click below, which does not return until the dialog has closed.
    whenShown(form, [&] {
        typeInto(control<QLineEdit>(form, "Edit1"), QStringLiteral("typed@pelikon.example"));
        control<QPushButton>(form, "Button2")->click();
    });
    main.ToolButton7Click();

    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(control<QLabel>(main, "LabelLogin")->text(), QStringLiteral("typed@pelikon.example"));
    // An invalid variant means that the key is absent; a login stored as empty text would be
    // valid.
    EXPECT_FALSE(storedRaw(QStringLiteral("login")).isValid());
    EXPECT_TRUE(program_.gateway().requests().empty());
}

// Fills both pages, presses OK, checks the file and the sign-in, then starts the program again on
// the same file. The second start proves that the stored form can be read back, above all the
// password, which the file does not hold.
TEST_F(SettingsDialogTest, OkStoresEveryValueAndSignsIn) {
    // The two switches have opposite values in both rounds, so keys or boxes that were swapped
    // could not pass.
    const struct {
        bool enter;
        bool update;
        const char* enterText;
        const char* updateText;
    } cases[] = {{true, false, "1", "0"}, {false, true, "0", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enterText);
        const TempSettings scope;
        // Opens the file anew for each value, so the checks read what OK stored and not the
        // dialog's state.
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
            // The file gets only a marker in the password's place; the password itself goes to the
            // keyring.
            EXPECT_EQ(raw("pasw").toString(), SettingsStore::passwordMarker());
            QFile file(scope.file());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Searches the raw bytes, so the password would be found under another key as well.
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
            // 42 is the balance gatewayConfig() gives this account, so the label shows the
            // emulator's answer for this very user.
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

// Empty fields are values like others: they replace what was stored, and the sign-in is still
// sent. The old login and password are there so that a skipped write would show.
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
    // Compared as variants: a key that had been removed would give an invalid one and fail, so the
    // key must exist with empty text.
    EXPECT_EQ(storedRaw(QStringLiteral("login")), QVariant(QString()));
    EXPECT_EQ(storedRaw(QStringLiteral("pasw")), QVariant(QString()));
    const auto requests = signIns();
    ASSERT_EQ(requests.size(), 1u);
    // The raw request line shows both parameters present with nothing after the equals signs.
    EXPECT_NE(requests.front().target.find("login=&pasw="), std::string::npos)
        << requests.front().target;
    // The gateway refuses, and the account dialog says so.
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_.front().text, QStringLiteral("Указанные логин или пароль не верные"));
}

// The order of the rounds matters. The first finds no entry and switches autostart on; the second
// starts from that entry and switches it off. Both use the fixture's one autostart folder, so the
// state carries over.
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
        // The program path from options() contains a space, so the entry has to put it in quotes.
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Pelikon SMS/pelko\"")))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(on ? QStringLiteral("Hidden=false") : QStringLiteral("Hidden=true")))
            << text.toStdString();

        auto next = start();
        EXPECT_EQ(control<QCheckBox>(dialog(*next), "CheckBox2")->isChecked(), on);
    }
}

// OK writes the autostart entry first and the settings after it, and stops at the first failure.
// Either way the dialog stays open, one error box appears and no sign-in is sent.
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
        // Each round needs an autostart folder of its own: the obstacle the first round leaves
        // there would block the second as well. "this->" is needed because the new variable hides
        // the method of the same name.
        ProgramWindows::Options options = this->options();
        options.settings.autostartDir = autostart.path();
        auto windows = std::make_unique<ProgramWindows>(options);
        windows->objects().values.setGatewayAddress(emulatorUrl());
        TForm4& form = dialog(*windows);
        // A folder where the file should be: it cannot be written.
        const bool autostartBlocked = !c.autostartWritten;
        // Placed after the windows were created, so that loading is undisturbed and only the write
        // by OK meets the obstacle.
        ASSERT_TRUE(
            QDir().mkpath(autostartBlocked ? autostart.filePath("pelko.desktop") : scope.file()));
        boxes_.clear();
        program_.gateway().clearRecord();

        bool openAfterOk = false;
        const int result = execWhile(form, [&] {
            typeInto(control<QLineEdit>(form, "Edit1"), kUser);
            control<QCheckBox>(form, "CheckBox2")->setChecked(true);
            control<QPushButton>(form, "Button1")->click();
            // Read between the two clicks, as the cancel that follows closes the dialog in any
            // case.
            openAfterOk = form.isVisible();
            control<QPushButton>(form, "Button2")->click();
        });

        EXPECT_TRUE(openAfterOk);
        // This result comes from the cancel button; the failed OK left the dialog without one.
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_EQ(boxes_.front().icon, BoxIcon::Error);
        EXPECT_EQ(boxes_.front().caption, QStringLiteral("Pelikon"));
        // With the settings file blocked, the one box names "login": that is the first key
        // written, and the keys after it are not tried.
        EXPECT_TRUE(boxes_.front().text.contains(QString::fromUtf8(c.named)))
            << boxes_.front().text.toStdString();
        EXPECT_TRUE(program_.gateway().requests().empty());
        // In the second round the entry was written before the login failed, and it stays: nothing
        // undoes it.
        EXPECT_EQ(windows->objects().settings.IsAutostartOn(), c.autostartWritten);
        if (autostartBlocked) {
            // Stopped before the login.
            EXPECT_FALSE(
                QSettings(scope.file(), QSettings::IniFormat).contains(QStringLiteral("login")));
        }
    }
}

}  // namespace
}  // namespace pelikon
