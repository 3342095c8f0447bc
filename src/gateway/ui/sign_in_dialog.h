#pragma once

#include <QDialog>

#include "gateway/ui/account_context.h"

namespace pelikon {

// The account dialog: sign-in, registration and password recovery. Its SignIn is the one
// sign-in routine of the program; its messages belong to this window.
class TForm6 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm6(AccountContext context, QWidget* parent = nullptr);

    // Signs in with these credentials: the balance (0 or more), -1 refused, -2 no reply, or the
    // gateway's own negative number. Shows the account in the main window on success, reports
    // a refusal or a missing reply, and reloads the sender names in every case.
    int SignIn(const QString& login, const QString& password);

    int Tag = 0;

  private:
    AccountContext context_;
};

}  // namespace pelikon
