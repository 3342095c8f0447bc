#pragma once

#include <QWidget>

class QLabel;

namespace pelikon {

// The main window's login and balance bar ("Panel1"): the login the program is signed in with
// and its balance, which opens the shop on a left click and the balance menu on a right one.
// It shows what it is told; nothing reads it back.
class AccountBar : public QWidget {
    Q_OBJECT
  public:
    explicit AccountBar(QWidget* parent);

    // A sign-in answered: the login and the balance line ("баланс: N SMS").
    void showAccount(const QString& login, const QString& balanceLine);
    // The login in effect, before (or instead of) a sign-in's answer.
    void showLogin(const QString& login);
    // Hides or shows the texts while a transfer signs in as another account.
    void setTextsShown(bool shown);

  Q_SIGNALS:
    void balanceClicked();
    void balanceMenuRequested(const QPoint& globalPos);

  private:
    QLabel* Label5 = nullptr;
    QLabel* LabelLogin = nullptr;
    QLabel* LabelBalans = nullptr;
};

}  // namespace pelikon
