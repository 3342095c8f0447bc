#include "gateway/ui/sign_in_dialog.h"

#include "app/core/values_in_effect.h"
#include "app/seams/message_box.h"
#include "app/seams/window_shell.h"
#include "gateway/core/sign_in.h"

namespace pelikon {

TForm6::TForm6(AccountContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setUpUnfinishedWindow(*this, QStringLiteral("TForm6"), QStringLiteral("Авторизация"));
}

int TForm6::SignIn(const QString& login, const QString& password) {
    const SignInView view{
        context_.showAccount,
        [this](const QString& text) { showInformation(this, text); },
        [this](const QString& text) { showWarning(this, text); },
    };
    return pelikon::SignIn(context_.gateway, context_.values.gatewayAddress(), login, password,
                           context_.settings, context_.senders, view);
}

}  // namespace pelikon
