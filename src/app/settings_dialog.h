#pragma once

#include <QDialog>

#include "base/program_objects.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTabWidget;

namespace pelikon {

class SettingsStore;
class TForm6;
class ValuesInEffect;

// The settings dialog: gateway address, autostart and update switches, login, password and the
// password-at-start switch. Its address, login and password fields are the values in effect:
// an edit takes effect at once, whether the dialog is then confirmed or cancelled; only OK
// stores them.
class TForm4 : public QDialog {
    Q_OBJECT
  public:
    // Loads the fields (and so the values in effect) from the store, once per run.
    explicit TForm4(const ProgramObjects& objects, QWidget* parent = nullptr);

    // The account dialog, created after this one: OK signs in through it, and the
    // registration button opens it.
    void setSignInDialog(TForm6* dialog) { signIn_ = dialog; }

    // "ОК": stores every field, signs in with the login and password, closes. A failing write
    // stops it there and the dialog stays open; only a password the keyring cannot take is
    // reported without stopping it.
    void Button1Click();
    // "Отмена" (also Escape and the close box): closes; nothing is stored, edits stay in effect.
    void Button2Click();
    // Opens the account dialog on its registration page, above this one.
    void Button3Click();

  private:
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet2 = nullptr;  // "Основные"
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit4 = nullptr;      // gateway address
    QCheckBox* CheckBox2 = nullptr;  // autostart
    QCheckBox* CheckBox3 = nullptr;  // `update`
    QLabel* LabelLowBalance = nullptr;
    QSpinBox* EditLowBalance = nullptr;  // `lowBalance`
    QCheckBox* CheckQuietHours = nullptr;  // `quietHours`: "Не отправлять рассылки с"
    QTimeEdit* EditQuietFrom = nullptr;
    QLabel* LabelQuietUntil = nullptr;  // "до"
    QTimeEdit* EditQuietUntil = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Подключение"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // login
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;      // password
    QCheckBox* CheckBox1 = nullptr;  // `enter`
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;  // "ОК"
    QPushButton* Button2 = nullptr;  // "Отмена"

    void buildLayout();
    // Where the desktop's font is wider than the designed one, room for every text.
    void growForTexts();
    void bindValuesInEffect();
    void FormCreate();
    void loadValuesInEffect();

    SettingsStore& settings_;
    ValuesInEffect& values_;
    TForm6* signIn_ = nullptr;
};

}  // namespace pelikon
