// The main window's commands: its toolbar, menus and tray menu, each opening the window or
// running the operation it names.
#include "app/about_text.h"
#include "app/account_bar.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "base/program_profile.h"
#include "contacts/core/contact_book.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/contact_files.h"
#include "contacts/ui/contact_tree.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/search_dialog.h"
#include "contacts/ui/spend_window.h"
#include "contacts/ui/stop_list_window.h"
#include "gateway/core/account.h"
#include "gateway/ui/buy_dialog.h"
#include "gateway/ui/transfer_dialog.h"
#include "messaging/ui/outbox_window.h"
#include "messaging/ui/send_dialog.h"
#include "widgets/message_box.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

// Shows a window the program keeps (a tool window, not a question) above the others.
void bringUp(QWidget* window, bool activate) {
    // The window pointers start out null and are filled in by attachWindows once the dialogs
    // exist, so a command that arrives earlier does nothing.
    if (!window) return;
    window->show();
    window->raise();
    if (activate) window->activateWindow();
}

}  // namespace

void TForm1::N4Click() {
    openWebAddress(programPageAddress(objects_.profile.webSite));
}

void TForm1::N5Click() {
    // Must be set before close(): closeEvent hides the window instead of quitting when this is
    // false and a tray is there.
    ExitRequested = true;
    close();
}

void TForm1::ToolButton9Click() {
    showInformation(this, aboutText());
}

// Also run by a double click in the contact tree.
void TForm1::ToolButton1Click() {
    if (windows_.send) windows_.send->prepare();
}
void TForm1::ToolButton3Click() {
    if (windows_.group) windows_.group->exec();
}
void TForm1::ToolButton5Click() {
    if (windows_.contact) windows_.contact->exec();
}
void TForm1::ToolButton10Click() {
    if (windows_.search) windows_.search->exec();
}
void TForm1::ToolButton8Click() {
    // Raised without asking for activation, unlike the outbox, stop list and spending windows.
    bringUp(windows_.history, false);
}
void TForm1::OutboxClick() {
    bringUp(windows_.outbox, true);
}
void TForm1::ToolButton7Click() {
    if (!windows_.settings) return;
    // exec() returns only once the dialog is closed, so the login read below already reflects what
    // was changed in it.
    windows_.settings->exec();
    // Whatever closed the dialog, the bar shows the login in effect.
    Panel1->showLogin(objects_.account.login());
}
// Shared by the balance bar, two menus and the low-balance tray message.
void TForm1::SMS2Click() {
    if (windows_.buy) windows_.buy->exec();
}
void TForm1::N2Click() {
    if (windows_.transfer) windows_.transfer->exec();
}
void TForm1::N9Click() {
    // tree_ is made in FormCreate, at the end of the constructor, so this needs a fully built
    // window.
    tree_->N9Click();
}
void TForm1::ImportClick() {
    chooseAndImportContacts(this, objects_.book);
}
void TForm1::ExportClick() {
    exportContacts(this, objects_.book);
}
void TForm1::StopListClick() {
    bringUp(windows_.stopList, true);
}
void TForm1::SpendClick() {
    bringUp(windows_.spend, true);
}
void TForm1::AddToStopListClick() {
    const std::optional<ContactRow> row = objects_.book.current();
    // The missing row is tested first, so kod is read only from a row that exists; kod 0 is
    // refused just like no selection.
    if (!row || row->kod == 0) {
        showInformation(this,
                        QStringLiteral("Выберите контакт: в стоп-лист добавляется его номер."));
        return;
    }
    if (windows_.stopList) windows_.stopList->addNumber(row->tel, row->name, true);
}
void TForm1::N11Click() {
    // ProgramWindows connects this signal to the sign-in dialog, which does the work.
    Q_EMIT refreshRequested();
}

}  // namespace pelikon
