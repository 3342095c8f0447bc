#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/account_bar.h"
#include "app/import_hint_button.h"
#include "app/main_banner.h"
#include "app/main_tray.h"
#include "base/program_profile.h"
#include "base/settings_store.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_tree_model.h"
#include "contacts/core/stop_list.h"
#include "contacts/ui/contact_files.h"
#include "contacts/ui/contact_tree.h"
#include "contacts/ui/stop_list_window.h"
#include "gateway/core/account.h"
#include "gateway/core/sign_in.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

constexpr int kMinWidth = settings::kWidth.def;
constexpr int kMinHeight = settings::kHeight.def;
// The gap left above the screen's bottom edge, room for a task bar.
constexpr int kBottomGap = 28;

}  // namespace

TForm1::TForm1(const ProgramObjects& objects, Options options)
    : QWidget(nullptr), objects_(objects), options_(options) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(u' ' + objects_.profile.name);
    // A tool window: no task-bar button, a thin caption with a close box, always on top.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowOpacity(235.0 / 255.0);
    setWindowIcon(programIcon());
    setMinimumSize(kMinWidth, kMinHeight);
    setFont(windowFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    buildBanner();
    buildAccountBar();
    buildToolBar();
    buildTree();
    if (options_.awaitBook) options_.awaitBook();
    buildTray();

    Loads = new QTimer(this);
    Loads->setObjectName(QStringLiteral("Loads"));
    Loads->setInterval(1);
    connect(Loads, &QTimer::timeout, this, &TForm1::LoadsTimer);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    tray_->setHint(objects_.profile.name + QStringLiteral("\nПодключение..."));

    tree_ = new ContactTree(objects_.book, *DTADOTree1, this);
    connect(tree_, &ContactTree::fileDropped, this,
            [this](const QString& path) { importContactsFromFile(this, objects_.book, path); });
    ImportHint->follow();
    showStopped();

    // A settings file that cannot be read is reported; the window then takes its default size.
    QSize size(kMinWidth, kMinHeight);
    guarded(this, [&] {
        size = QSize(objects_.settings.Read(settings::kWidth),
                     objects_.settings.Read(settings::kHeight));
    });
    resize(size);
    // At the bottom right by the outer size, every start; the position is never stored.
    new WindowPlacer(*this, [](const QRect& screen, const QSize& inner, const QMargins& frame) {
        return rightEdgeFramePosition(screen, inner, frame, kBottomGap);
    });
}

void TForm1::attachWindows(const ProgramDialogs& windows) {
    windows_ = windows;
    if (windows_.stopList)
        connect(windows_.stopList, &StopListWindow::changed, this, &TForm1::showStopped);
}

void TForm1::showStopped() {
    // A book that cannot be read now shows its contacts as they were.
    guarded(this, [this] { tree_->model().setStopped(StopList(objects_.book.file()).numbers()); });
}

void TForm1::buildBanner() {
    auto* banner = new MainBanner(this);
    connect(banner, &MainBanner::programPageRequested, this, &TForm1::N4Click);
    layout()->addWidget(banner);
}

void TForm1::buildAccountBar() {
    Panel1 = new AccountBar(this);
    layout()->addWidget(Panel1);

    PopupMenu3 = menu("PopupMenu3", {{"N11", "Обновить информацию", "", &TForm1::N11Click},
                                     {"N12"},
                                     {"SMS2", "Пополнить баланс SMS", "", &TForm1::SMS2Click},
                                     {"N2", "Перевод баланса SMS", "", &TForm1::N2Click},
                                     {"N14"},
                                     {"StopList2", "Стоп-лист...", "", &TForm1::StopListClick},
                                     {"Spend1", "Расходы SMS", "", &TForm1::SpendClick}});

    connect(Panel1, &AccountBar::balanceClicked, this, &TForm1::SMS2Click);
    connect(Panel1, &AccountBar::balanceMenuRequested, PopupMenu3,
            [this](const QPoint& at) { PopupMenu3->popup(at); });
    // Whoever signs in, the bar and the tray hint show it; a fall of the program's own balance
    // below the user's threshold is told once, in the tray or in a notice where there is none.
    connect(&objects_.account, &Account::changed, this, &TForm1::showAccount);
    auto* lowBalance = new LowBalanceWatch(
        objects_.account,
        [this] {
            int threshold = settings::kLowBalance.def;
            guarded(this, [&] { threshold = objects_.settings.Read(settings::kLowBalance); });
            return threshold;
        },
        this);
    connect(lowBalance, &LowBalanceWatch::fell, this, [this](int balance) {
        tellInTray(QStringLiteral("На счёте осталось %1 SMS").arg(balance), true,
                   &TForm1::SMS2Click);
    });
}

QAction* TForm1::addCommand(const Command& command) {
    auto* action = new QAction(QString::fromUtf8(command.text), this);
    action->setObjectName(QString::fromLatin1(command.name));
    if (*command.icon) action->setIcon(themedIcon(QString::fromLatin1(command.icon)));
    connect(action, &QAction::triggered, this, command.handler);
    return action;
}

QMenu* TForm1::menu(const char* name, std::initializer_list<Command> commands) {
    auto* result = new QMenu(this);
    result->setObjectName(QString::fromLatin1(name));
    for (const Command& command : commands) {
        if (!command.handler)
            result->addSeparator()->setObjectName(QString::fromLatin1(command.name));
        else
            result->addAction(addCommand(command));
    }
    return result;
}

void TForm1::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(28);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);

    // A command without a handler is a separator.
    const Command buttons[] = {
        {""},
        {"ToolButton1", "Отправить SMS", "mail-send", &TForm1::ToolButton1Click},
        {""},
        {"ToolButton3", "Создание группы", "folder-new", &TForm1::ToolButton3Click},
        {"ToolButton5", "Новый контакт", "contact-new", &TForm1::ToolButton5Click},
        {"ToolButton10", "Поиск контакта", "edit-find", &TForm1::ToolButton10Click},
        {""},
        {"ToolButton8", "История сообщений", "document-open-recent", &TForm1::ToolButton8Click},
        {"ToolButton7", "Настройки...", "preferences-system", &TForm1::ToolButton7Click},
        {"ToolButton9", "О программе...", "help-about", &TForm1::ToolButton9Click},
    };
    for (const Command& b : buttons) {
        if (!b.handler) {
            ToolBar1->addSeparator();
            continue;
        }
        // The hint is also the action's text, so assistive technology can name the button.
        QAction* action = addCommand(b);
        action->setToolTip(action->text());
        ToolBar1->addAction(action);
        ToolBar1->widgetForAction(action)->setObjectName(QString::fromLatin1(b.name));
    }
    layout()->addWidget(ToolBar1);
}

void TForm1::buildTree() {
    DTADOTree1 = new QTreeView(this);
    DTADOTree1->setObjectName(QStringLiteral("DTADOTree1"));
    DTADOTree1->setAccessibleName(QStringLiteral("Контакты"));
    DTADOTree1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout()->addWidget(DTADOTree1);

    PopupMenu2 =
        menu("PopupMenu2",
             {{"SMS1", "Отправить SMS", "mail-send", &TForm1::ToolButton1Click},
              {"Outbox2", "Запланированные сообщения...", "", &TForm1::OutboxClick},
              {"N10"},
              {"N7", "Добавить группу", "folder-new", &TForm1::ToolButton3Click},
              {"N8", "Добавить контакт", "contact-new", &TForm1::ToolButton5Click},
              {"N9", "Удалить запись", "edit-delete", &TForm1::N9Click},
              {"AddToStopList", "Добавить в стоп-лист", "", &TForm1::AddToStopListClick},
              {"StopList1", "Стоп-лист...", "", &TForm1::StopListClick},
              {"N13"},
              {"ImportContacts", "Импорт контактов...", "document-import", &TForm1::ImportClick},
              {"ExportContacts", "Экспорт контактов...", "document-export", &TForm1::ExportClick}});

    // Outside the toolbar, which keeps its designed buttons: Ctrl+I anywhere in the window, and
    // while the book holds no contact yet, a button under the tree that says what to do first.
    auto* importKey = new QAction(QStringLiteral("Импорт контактов..."), this);
    importKey->setObjectName(QStringLiteral("ImportShortcut"));
    importKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    importKey->setShortcutContext(Qt::WindowShortcut);
    connect(importKey, &QAction::triggered, this, &TForm1::ImportClick);
    addAction(importKey);
    ImportHint = new ImportHintButton(objects_.book, this);
    connect(ImportHint, &QPushButton::clicked, this, &TForm1::ImportClick);
    layout()->addWidget(ImportHint);

    connect(DTADOTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(DTADOTree1->viewport()->mapToGlobal(at));
    });
    connect(DTADOTree1, &QTreeView::doubleClicked, this, [this] { ToolButton1Click(); });
}

void TForm1::buildTray() {
    PopupMenu1 =
        menu("PopupMenu1", {{"N1", "Список контактов", "", &TForm1::N1Click},
                            {"Outbox1", "Запланированные сообщения...", "", &TForm1::OutboxClick},
                            {"SMS3", "Пополнить баланс SMS", "", &TForm1::SMS2Click},
                            {"N6"},
                            {"N3", "Настройки...", "", &TForm1::ToolButton7Click},
                            {"N4", "Обновить программу", "", &TForm1::N4Click},
                            {"N5", "Завершить работу", "", &TForm1::N5Click}});
    N1 = findChild<QAction*>(QStringLiteral("N1"), Qt::FindDirectChildrenOnly);
    N3 = findChild<QAction*>(QStringLiteral("N3"), Qt::FindDirectChildrenOnly);
    QFont bold = N1->font();
    bold.setBold(true);
    N1->setFont(bold);
    PopupMenu1->setDefaultAction(N1);
    // The low-balance message leads to where messages are bought, an outbox message to the
    // outbox; shown whether or not a tray is there now: the icon docks into a tray that comes
    // later (the program started with the desktop, before its panel) or comes back after a
    // restart.
    tray_ = new MainTray({options_.trayAvailable, PopupMenu1,
                          [this] {
                              if (N1->isEnabled()) N1Click();
                          },
                          this, [this] { SMS2Click(); }},
                         this);
    tray_->show();
}

bool TForm1::trayAvailable() const {
    return tray_->available();
}

void TForm1::setTrayCommandsEnabled(bool enabled) {
    N1->setEnabled(enabled);
    N3->setEnabled(enabled);
}

void TForm1::showAccount() {
    const Account& account = objects_.account;
    const QString login = account.signedInLogin();
    const int balance = account.signedInBalance().value_or(0);
    const QString balanceLine = balanceText(balance);
    Panel1->showAccount(login, balanceLine);
    tray_->setHint(objects_.profile.name + u'\n' + login + u'\n' + balanceLine);
}

void TForm1::tellInTray(const QString& text, bool warning, void (TForm1::*onClick)()) {
    tray_->tell(text, warning, [this, onClick] {
        if (onClick) (this->*onClick)();
    });
}

void TForm1::setAccountBarShown(bool shown) {
    Panel1->setTextsShown(shown);
}

void TForm1::startLoads() {
    Loads->start();
}

void TForm1::LoadsTimer() {
    Loads->stop();
    Q_EMIT startupSignInDue();
}

void TForm1::storeSize() {
    // A store that cannot be written must not keep the user from closing or ending the
    // program: the error is shown and the close goes on.
    guarded(this, [this] {
        objects_.settings.Write(settings::kWidth, width());
        objects_.settings.Write(settings::kHeight, height());
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    storeSize();
    if (!ExitRequested && trayAvailable()) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimising leaves only the tray icon.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable())
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
}

void TForm1::N1Click() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::bringForward() {
    // Like a second start on the desktop: a visible window comes to the front, a hidden one
    // stays in the tray. With the tray gone meanwhile, the window is the only way in: it shows.
    if (isVisible()) {
        raise();
        activateWindow();
    } else if (!trayAvailable()) {
        N1Click();
    }
}

}  // namespace pelikon
