#pragma once

#include <QDialog>
#include <functional>

#include "base/program_objects.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pelikon {

// What the transfer does to other windows.
struct TransferContext {
    // The program's sign-in routine: signs in as this account, showing it in the main window on
    // success and reporting a refusal or a missing reply itself; returns the balance or below 0.
    std::function<int(const QString& login, const QString& password)> signIn;
    // Shows or hides the main window's account bar ("логин:", the login and the balance).
    std::function<void(bool shown)> showAccountBar;
};

// Transfers part of the balance to another account: the paying account's login and password,
// the receiving login and the number of messages.
class TForm8 : public QDialog {
    Q_OBJECT
  public:
    TForm8(const ProgramObjects& objects, TransferContext context, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildLayout();
    void FormShow();
    void Timer1Timer();
    void Button1Click();
    void Button2Click();
    void transfer();

    ProgramObjects objects_;
    TransferContext context_;
    QLineEdit* Edit1 = nullptr;                  // paying login
    QLineEdit* Edit2 = nullptr;                  // its password
    QLineEdit* Edit3 = nullptr;                  // receiving login
    QLineEdit* Edit4 = nullptr;                  // amount
    QLabel* Label7 = nullptr;                    // commission
    QString commission_ = QStringLiteral("0%");  // as the gateway last told it, as Label7 shows
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace pelikon
