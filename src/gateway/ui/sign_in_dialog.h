#pragma once

#include <QDialog>

#include "base/program_objects.h"
#include "gateway/core/sign_in.h"
#include "gateway/ui/account_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pelikon {

// The account dialog: sign-in, registration and password recovery, chosen in ComboBox1, each
// with its page of Notebook1. Its SignIn is the one sign-in routine of the program; its
// messages belong to this window. It also runs the start-up sign-in and the refresh.
class TForm6 : public QDialog {
    Q_OBJECT
  public:
    enum Mode { SignInMode = 0, RegistrationMode = 1, RecoveryMode = 2 };

    TForm6(const ProgramObjects& objects, AccountContext context, QWidget* parent = nullptr);

    // Signs in with these credentials: the balance (0 or more), -1 refused, -2 no reply, or the
    // gateway's own negative number. Tells the account the balance on success, reports
    // a refusal or a missing reply, and reloads the sender names in every case.
    int SignIn(const QString& login, const QString& password);

    // Selects a mode and its page, as the program does (the origin rule does not apply).
    void selectMode(int mode);

    // Once per run, on the main window's first timer tick: signs in with the stored
    // credentials, or asks for them.
    void startupSignIn();
    // "Обновить информацию": signs in as the program's account, asks for the credentials when
    // that fails, and signs in with the account as it is then once more.
    void N11Click();

    // Who opened the dialog, kept for the rest of the run once set.
    // The program itself: "Отмена" ends the program.
    static constexpr int kOpenedByProgram = 0;
    // The settings dialog: "Отмена" only closes, and sign-in mode is not offered.
    static constexpr int kOpenedFromSettings = 1;
    int Tag = kOpenedByProgram;

    void ComboBox1Change();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

  private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void buildLayout();
    void registerAccount();
    void recoverPassword();
    // Reports a registration or recovery for `email`; `mailed` when a password is on its way.
    void showMailOutcome(const QString& email, bool mailed, const QString& message, bool warning);
    void signInByHand();
    // Where sign-in's two messages go: this dialog's boxes.
    SignInView messages();
    // Signs in as the program's account, with its login and password in effect.
    int signInAsAccount();
    QString storedLogin() const;
    QString storedPassword() const;

    ProgramObjects objects_;
    AccountContext context_;

    QComboBox* ComboBox1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QLineEdit* Edit1 = nullptr;      // login
    QLineEdit* Edit2 = nullptr;      // password
    QLineEdit* Edit3 = nullptr;      // registration e-mail
    QLineEdit* Edit4 = nullptr;      // recovery e-mail
    QPushButton* Button1 = nullptr;  // "Отмена"
    QPushButton* Button2 = nullptr;  // "ОК"
};

}  // namespace pelikon
