#pragma once

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "base/program_objects.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QTreeView;

namespace pelikon {

class AccountBar;
class ContactTree;
class ImportHintButton;
class MainTray;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class OutboxWindow;
class StopListWindow;
class SpendWindow;

// The windows the main window's commands open; all of them live as long as the program.
struct ProgramDialogs {
    TForm2* group = nullptr;
    TForm3* contact = nullptr;
    TForm4* settings = nullptr;
    TForm5* send = nullptr;
    TForm6* signIn = nullptr;
    TForm7* search = nullptr;
    TForm8* transfer = nullptr;
    TForm9* history = nullptr;
    TForm10* buy = nullptr;
    OutboxWindow* outbox = nullptr;
    StopListWindow* stopList = nullptr;
    SpendWindow* spend = nullptr;
};

// The main window: banner, login and balance bar, toolbar and contact tree, plus the tray icon
// with its menus. Closing it only hides it while the tray can bring it back; "Завершить работу"
// ends the program.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        // Whether the desktop has a system tray. Unset, the desktop is asked each time it
        // matters; tests set it to have one or not whatever the display offers.
        std::optional<bool> trayAvailable;
        // Waits for the book when it is being opened on another thread meanwhile; called
        // before anything reads it, and before the tray icon shows the program running.
        std::function<void()> awaitBook;
    };

    // Sizes and places the window from the stored size; the contact tree follows the book.
    TForm1(const ProgramObjects& objects, Options options);
    ~TForm1() override;

    void attachWindows(const ProgramDialogs& windows);

    // Without a system tray nothing could reach a hidden window: it is shown at start and
    // closing it ends the program. A tray may come (or go) at any time, so this is asked when it
    // matters, never remembered.
    bool trayAvailable() const;
    bool ExitRequested = false;

    void N1Click();  // show the main window
    void N4Click();  // open the program page
    void N5Click();  // end the program
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();
    void SMS2Click();
    void N2Click();
    void N9Click();
    void N11Click();
    void ImportClick();         // "Импорт контактов..."
    void ExportClick();         // "Экспорт контактов..."
    void OutboxClick();         // "Запланированные сообщения..."
    void StopListClick();       // "Стоп-лист..."
    void SpendClick();          // "Расходы SMS"
    void AddToStopListClick();  // the current contact's number

    // The tray commands that wait while the account dialog is up.
    void setTrayCommandsEnabled(bool enabled);

    // News the user did not ask for: a tray message, or a notice where there is no tray. A click
    // on the tray message runs `onClick`.
    void tellInTray(const QString& text, bool warning, void (TForm1::*onClick)());

    // Hides or shows the login and balance bar's texts while a transfer signs in as another
    // account.
    void setAccountBarShown(bool shown);

    // A second start asks for the window: a visible one comes forward.
    void bringForward();

    // Starts the one-shot start-up timer, once every window exists.
    void startLoads();

  Q_SIGNALS:
    // The first tick of the start-up timer: time for the start-up sign-in.
    void startupSignInDue();
    // "Обновить информацию" in the balance menu.
    void refreshRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FormCreate();
    void LoadsTimer();
    void buildBanner();
    void buildAccountBar();
    void buildToolBar();
    void buildTree();
    void buildTray();
    // One of the window's commands: an action named `name` that runs `handler`; without a
    // handler, a separator of that name.
    struct Command {
        const char* name;
        const char* text = "";
        const char* icon = "";  // a theme icon's name, or none
        void (TForm1::*handler)() = nullptr;
    };
    QAction* addCommand(const Command& command);
    QMenu* menu(const char* name, std::initializer_list<Command> commands);
    void storeSize();
    // A successful sign-in: the login and balance bar and the tray hint show the account.
    void showAccount();
    // The tree shows the contacts whose number is on the stop list as such.
    void showStopped();

    ProgramObjects objects_;
    Options options_;
    ContactTree* tree_ = nullptr;
    ProgramDialogs windows_;

    AccountBar* Panel1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTreeView* DTADOTree1 = nullptr;
    ImportHintButton* ImportHint = nullptr;  // under the tree while the book holds no contact
    MainTray* tray_ = nullptr;               // the tray icon "CoolTrayIcon1"
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N3 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    // One-shot start-up timer, started once all windows exist; its first tick signs in.
    QTimer* Loads = nullptr;
};

}  // namespace pelikon
