#include "app/program_windows.h"

#include <QLabel>
#include <QTimer>

#include "app/settings_dialog.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/search_dialog.h"
#include "gateway/ui/buy_dialog.h"
#include "gateway/ui/sign_in_dialog.h"
#include "gateway/ui/transfer_dialog.h"
#include "messaging/ui/send_dialog.h"

namespace pelikon {

ProgramWindows::ProgramWindows(TForm1::Options options)
    : form1_(std::make_unique<TForm1>(std::move(options))),
      objects_(std::make_unique<ProgramObjects>(
          ProgramObjects{form1_->settings(), form1_->valuesInEffect(), form1_->book(),
                         form1_->gateway(), form1_->senders()})) {
    dialogs_.group = new TForm2(form1_.get());
    dialogs_.contact = new TForm3(form1_.get());
    // The settings dialog's creation loads the values in effect, once per run.
    dialogs_.settings = new TForm4(form1_->settings(), form1_->valuesInEffect(), form1_.get());
    dialogs_.send = new TForm5(form1_.get());
    TForm1* main = form1_.get();
    dialogs_.signIn = new TForm6(
        AccountContext{main->gateway(), main->settings(), main->valuesInEffect(), main->senders(),
                       [main](const QString& login, const QString& balance) {
                           main->showAccount(login, balance);
                       },
                       [main](bool enabled) { main->setTrayCommandsEnabled(enabled); },
                       [main] { main->N5Click(); }},
        main);
    QObject::connect(main, &TForm1::startupSignInDue, dialogs_.signIn, &TForm6::startupSignIn);
    QObject::connect(main, &TForm1::refreshRequested, dialogs_.signIn, &TForm6::N11Click);
    dialogs_.settings->setSignInDialog(dialogs_.signIn);
    dialogs_.search = new TForm7(form1_.get());
    TForm6* signIn = dialogs_.signIn;
    dialogs_.transfer =
        new TForm8(objects(),
                   {[signIn](const QString& login, const QString& password) {
                        return signIn->SignIn(login, password);
                    },
                    [main](bool shown) {
                        for (QLabel* label : {main->Label5, main->LabelLogin, main->LabelBalans})
                            label->setVisible(shown);
                    }},
                   main);
    dialogs_.history = new TForm9(form1_.get());
    dialogs_.buy = new TForm10(objects(), {[main] { return main->LabelLogin->text(); }}, main);
    form1_->attachWindows(dialogs_);
    // Only now, with every window made and wired: a keyring read while the windows are made
    // runs a local event loop, and the start-up sign-in must not fire into it half-built.
    form1_->Loads->start();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::showAtStart() {
    if (!form1_->trayAvailable()) form1_->show();
}

}  // namespace pelikon
