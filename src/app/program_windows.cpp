#include "app/program_windows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include "app/scheduled_sending.h"
#include "app/settings_dialog.h"
#include "contacts/core/contact_book.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/search_dialog.h"
#include "contacts/ui/spend_window.h"
#include "contacts/ui/stop_list_window.h"
#include "gateway/core/account.h"
#include "gateway/ui/buy_dialog.h"
#include "gateway/ui/sign_in_dialog.h"
#include "gateway/ui/transfer_dialog.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/ui/outbox_window.h"
#include "messaging/ui/send_dialog.h"

namespace pelikon {

ProgramWindows::ProgramWindows(Options options) {
    // The book is read on a thread of its own while the main window is made, up to its tree.
    options.openBookOnThread = true;
    core_ = std::make_unique<ProgramCore>(options);
    options.main.awaitBook = [core = core_.get()] { core->awaitBook(); };
    const ProgramObjects& objects = core_->objects();

    form1_ = std::make_unique<TForm1>(objects, options.main);
    if (options.mainWindowFirst && !form1_->trayAvailable()) {
        form1_->show();
        // Out to the window system now, not with the first event after the dialogs are made.
        // User input waits for the running program.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    dialogs_.group = new TForm2(objects, form1_.get());
    dialogs_.contact = new TForm3(objects, form1_.get());
    // The settings dialog's creation loads the values in effect, once per run.
    dialogs_.settings = new TForm4(objects, form1_.get());
    TForm1* main = form1_.get();
    dialogs_.send = new TForm5(
        objects, SendContext{options.clock, [this] { dialogs_.outbox->refresh(); }}, main);
    dialogs_.signIn =
        new TForm6(objects,
                   AccountContext{[main](bool enabled) { main->setTrayCommandsEnabled(enabled); },
                                  [main] { main->N5Click(); }},
                   main);
    QObject::connect(main, &TForm1::startupSignInDue, dialogs_.signIn, &TForm6::startupSignIn);
    QObject::connect(main, &TForm1::refreshRequested, dialogs_.signIn, &TForm6::N11Click);
    dialogs_.settings->setSignInDialog(dialogs_.signIn);
    // The search moves the contact cursor; the main window's tree follows it by itself.
    dialogs_.search = new TForm7(objects, form1_.get());
    TForm6* signIn = dialogs_.signIn;
    dialogs_.transfer = new TForm8(objects,
                                   {[signIn](const QString& login, const QString& password) {
                                        return signIn->SignIn(login, password);
                                    },
                                    [main](bool shown) { main->setAccountBarShown(shown); }},
                                   main);
    const Account& account = objects.account;
    dialogs_.spend =
        new SpendWindow(objects.book, SpendContext{[&account] { return account.login(); }}, main);
    dialogs_.history = new TForm9(objects,
                                  HistoryContext{[main] { return main->frameGeometry().width(); },
                                                 [main] { main->SpendClick(); }},
                                  main);
    dialogs_.buy = new TForm10(objects, main);
    scheduled_ = std::make_unique<ScheduledSending>(objects, *main, options.clock);
    dialogs_.outbox =
        new OutboxWindow(objects.book, scheduled_->runner(), options.clock, objects.account, main);
    QObject::connect(scheduled_.get(), &ScheduledSending::outboxChanged, dialogs_.outbox,
                     &OutboxWindow::refresh);
    dialogs_.stopList = new StopListWindow(objects.book, main);
    form1_->attachWindows(dialogs_);
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::start() {
    if (!form1_->trayAvailable()) form1_->show();
    // Before the first event is handled: nothing of the outbox may go before the last run's
    // interrupted sends are set aside.
    scheduled_->start();
    // Only now, with every window made and wired: a keyring read while the windows are made
    // runs a local event loop, and the start-up sign-in must not fire into it half-built.
    form1_->startLoads();
}

}  // namespace pelikon
