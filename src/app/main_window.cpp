#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/settings_dialog.h"
#include "base/program_profile.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/ui/contact_dialog.h"
#include "contacts/ui/contact_files.h"
#include "contacts/ui/contact_tree.h"
#include "contacts/ui/group_dialog.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/search_dialog.h"
#include "gateway/core/sign_in.h"
#include "gateway/ui/buy_dialog.h"
#include "gateway/ui/sign_in_dialog.h"
#include "gateway/ui/transfer_dialog.h"
#include "messaging/ui/outbox_window.h"
#include "messaging/ui/send_dialog.h"
#include "pelikon/build_config.h"
#include "widgets/clickable_label.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/web_opener.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

constexpr int kMinWidth = settings::kWidth.def;
constexpr int kMinHeight = settings::kHeight.def;
// The gap left above the screen's bottom edge, room for a task bar.
constexpr int kBottomGap = 28;

// What opens the main window from the tray icon: the desktop's own way to activate an icon.
// On Windows that is the double-click; Linux desktops activate on a single click, and a
// StatusNotifierItem host (KDE Plasma) sends nothing else, so there the double-click alone
// would never open the window.
bool opensMainWindow(QSystemTrayIcon::ActivationReason reason) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return reason == QSystemTrayIcon::DoubleClick;
#else
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
#endif
}

QString bannerHint() {
    return QStringLiteral("Pelikon\n") + QString::fromUtf8(build::kSupportUrl);
}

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
    CoolTrayIcon1->setToolTip(objects_.profile.name + QStringLiteral("\nПодключение..."));

    tree_ = new ContactTree(objects_.book, *DTADOTree1, this);
    connect(tree_, &ContactTree::fileDropped, this,
            [this](const QString& path) { importContactsFromFile(this, objects_.book, path); });
    connect(&objects_.book, &ContactBook::contactsReopened, this, &TForm1::showImportHint);
    showImportHint();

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

    Image1->setToolTip(bannerHint());
    Image3->setToolTip(bannerHint());
}

void TForm1::attachWindows(const ProgramDialogs& windows) {
    windows_ = windows;
}

void TForm1::buildBanner() {
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setFixedHeight(75);
    paintWhite(*banner);

    Image1 = new QLabel(banner);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 3, 89, 75);
    Image1->setPixmap(bannerLogo());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Рассылка SMS"), banner);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahoma(19));
    Label1->move(84, 13);
    Label1->adjustSize();

    Label2 = new QLabel(
        QStringLiteral("отправка коротких текстовых сообщений на сотовые телефоны через Интернет"),
        banner);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahoma(11));
    Label2->setWordWrap(true);
    Label2->setGeometry(85, 35, 227, 25);

    // An invisible hot spot over the logo that opens the program page.
    auto* hotSpot = new ClickableLabel(banner);
    Image3 = hotSpot;
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(56, 0, 41, 17);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setAccessibleName(QStringLiteral("Обновить программу"));
    connect(hotSpot, &ClickableLabel::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) N4Click();
    });

    layout()->addWidget(banner);
}

void TForm1::buildAccountBar() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(22);
    paintWhite(*Panel1);

    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 0, 11, 0);
    row->setSpacing(4);

    const QString loginHint = QStringLiteral("Ваш логин в системе");
    Label5 = new QLabel(QStringLiteral("логин:"), Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(tahoma(11));
    Label5->setToolTip(loginHint);
    Label5->setCursor(Qt::PointingHandCursor);

    LabelLogin = new QLabel(QStringLiteral("не подключен"), Panel1);
    LabelLogin->setObjectName(QStringLiteral("LabelLogin"));
    LabelLogin->setFont(tahoma(11, true));
    LabelLogin->setToolTip(loginHint);
    LabelLogin->setCursor(Qt::PointingHandCursor);
    LabelLogin->setTextFormat(Qt::PlainText);
    Label5->setBuddy(LabelLogin);

    auto* balance = new ClickableLabel(QStringLiteral("баланс: 0 SMS"), Panel1);
    LabelBalans = balance;
    LabelBalans->setObjectName(QStringLiteral("LabelBalans"));
    QFont font = tahoma(11);
    font.setUnderline(true);
    LabelBalans->setFont(font);
    QPalette blue = LabelBalans->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    LabelBalans->setPalette(blue);
    LabelBalans->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelBalans->setToolTip(QStringLiteral("Пополнить баланс"));
    LabelBalans->setCursor(Qt::PointingHandCursor);
    LabelBalans->setTextFormat(Qt::PlainText);

    row->addWidget(Label5);
    row->addWidget(LabelLogin);
    row->addStretch(1);
    row->addWidget(LabelBalans);
    layout()->addWidget(Panel1);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(addCommand(QStringLiteral("N11"), QStringLiteral("Обновить информацию"),
                                     {}, &TForm1::N11Click));
    QAction* n12 = PopupMenu3->addSeparator();
    n12->setObjectName(QStringLiteral("N12"));
    PopupMenu3->addAction(addCommand(QStringLiteral("SMS2"), QStringLiteral("Пополнить баланс SMS"),
                                     {}, &TForm1::SMS2Click));
    PopupMenu3->addAction(addCommand(QStringLiteral("N2"), QStringLiteral("Перевод баланса SMS"),
                                     {}, &TForm1::N2Click));

    connect(balance, &ClickableLabel::clicked, this,
            [this](Qt::MouseButton button, const QPoint& at) {
                if (button == Qt::LeftButton) SMS2Click();
                if (button == Qt::RightButton) PopupMenu3->popup(at);
            });
}

QAction* TForm1::addCommand(const QString& name, const QString& text, const QString& icon,
                            void (TForm1::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!icon.isEmpty()) action->setIcon(themedIcon(icon));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TForm1::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(28);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);

    struct Button {
        const char* name;
        const char* hint;
        const char* icon;
        void (TForm1::*handler)();
        bool separatorBefore;
    };
    const Button buttons[] = {
        {"ToolButton1", "Отправить SMS", "mail-send", &TForm1::ToolButton1Click, true},
        {"ToolButton3", "Создание группы", "folder-new", &TForm1::ToolButton3Click, true},
        {"ToolButton5", "Новый контакт", "contact-new", &TForm1::ToolButton5Click, false},
        {"ToolButton10", "Поиск контакта", "edit-find", &TForm1::ToolButton10Click, false},
        {"ToolButton8", "История сообщений", "document-open-recent", &TForm1::ToolButton8Click,
         true},
        {"ToolButton7", "Настройки...", "preferences-system", &TForm1::ToolButton7Click, false},
        {"ToolButton9", "О программе...", "help-about", &TForm1::ToolButton9Click, false},
    };
    for (const Button& b : buttons) {
        if (b.separatorBefore) ToolBar1->addSeparator();
        // The hint is also the action's text, so assistive technology can name the button.
        QAction* action = addCommand(QString::fromUtf8(b.name), QString::fromUtf8(b.hint),
                                     QString::fromLatin1(b.icon), b.handler);
        action->setToolTip(QString::fromUtf8(b.hint));
        ToolBar1->addAction(action);
        ToolBar1->widgetForAction(action)->setObjectName(QString::fromUtf8(b.name));
    }
    layout()->addWidget(ToolBar1);
}

void TForm1::buildTree() {
    DTADOTree1 = new QTreeView(this);
    DTADOTree1->setObjectName(QStringLiteral("DTADOTree1"));
    DTADOTree1->setAccessibleName(QStringLiteral("Контакты"));
    DTADOTree1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout()->addWidget(DTADOTree1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(addCommand(QStringLiteral("SMS1"), QStringLiteral("Отправить SMS"),
                                     QStringLiteral("mail-send"), &TForm1::ToolButton1Click));
    PopupMenu2->addAction(addCommand(QStringLiteral("Outbox2"),
                                     QStringLiteral("Запланированные сообщения..."), {},
                                     &TForm1::OutboxClick));
    QAction* n10 = PopupMenu2->addSeparator();
    n10->setObjectName(QStringLiteral("N10"));
    PopupMenu2->addAction(addCommand(QStringLiteral("N7"), QStringLiteral("Добавить группу"),
                                     QStringLiteral("folder-new"), &TForm1::ToolButton3Click));
    PopupMenu2->addAction(addCommand(QStringLiteral("N8"), QStringLiteral("Добавить контакт"),
                                     QStringLiteral("contact-new"), &TForm1::ToolButton5Click));
    PopupMenu2->addAction(addCommand(QStringLiteral("N9"), QStringLiteral("Удалить запись"),
                                     QStringLiteral("edit-delete"), &TForm1::N9Click));
    PopupMenu2->addSeparator()->setObjectName(QStringLiteral("N13"));
    PopupMenu2->addAction(addCommand(QStringLiteral("ImportContacts"),
                                     QStringLiteral("Импорт контактов..."),
                                     QStringLiteral("document-import"), &TForm1::ImportClick));
    PopupMenu2->addAction(addCommand(QStringLiteral("ExportContacts"),
                                     QStringLiteral("Экспорт контактов..."),
                                     QStringLiteral("document-export"), &TForm1::ExportClick));

    // Outside the toolbar, which keeps its designed buttons: Ctrl+I anywhere in the window, and
    // while the book holds no contact yet, a button under the tree that says what to do first.
    auto* importKey = new QAction(QStringLiteral("Импорт контактов..."), this);
    importKey->setObjectName(QStringLiteral("ImportShortcut"));
    importKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    importKey->setShortcutContext(Qt::WindowShortcut);
    connect(importKey, &QAction::triggered, this, &TForm1::ImportClick);
    addAction(importKey);
    ImportHint = new QPushButton(QStringLiteral("Загрузить контакты из файла..."), this);
    ImportHint->setObjectName(QStringLiteral("ImportHint"));
    ImportHint->setFlat(true);
    ImportHint->setIcon(themedIcon(QStringLiteral("document-import")));
    ImportHint->setToolTip(
        QStringLiteral("Таблица CSV из Excel или Google, карточки vCard "
                       "из телефона (Ctrl+I); файл можно и перетащить в список"));
    ImportHint->setVisible(false);
    connect(ImportHint, &QPushButton::clicked, this, &TForm1::ImportClick);
    layout()->addWidget(ImportHint);

    connect(DTADOTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(DTADOTree1->viewport()->mapToGlobal(at));
    });
    connect(DTADOTree1, &QTreeView::doubleClicked, this, [this] { ToolButton1Click(); });
}

void TForm1::buildTray() {
    CoolTrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    CoolTrayIcon1->setObjectName(QStringLiteral("CoolTrayIcon1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = addCommand(QStringLiteral("N1"), QStringLiteral("Список контактов"), {}, &TForm1::N1Click);
    QFont bold = N1->font();
    bold.setBold(true);
    N1->setFont(bold);
    PopupMenu1->addAction(N1);
    PopupMenu1->setDefaultAction(N1);
    PopupMenu1->addAction(addCommand(QStringLiteral("Outbox1"),
                                     QStringLiteral("Запланированные сообщения..."), {},
                                     &TForm1::OutboxClick));
    PopupMenu1->addAction(addCommand(QStringLiteral("SMS3"), QStringLiteral("Пополнить баланс SMS"),
                                     {}, &TForm1::SMS2Click));
    QAction* n6 = PopupMenu1->addSeparator();
    n6->setObjectName(QStringLiteral("N6"));
    N3 = addCommand(QStringLiteral("N3"), QStringLiteral("Настройки..."), {},
                    &TForm1::ToolButton7Click);
    PopupMenu1->addAction(N3);
    PopupMenu1->addAction(addCommand(QStringLiteral("N4"), QStringLiteral("Обновить программу"), {},
                                     &TForm1::N4Click));
    PopupMenu1->addAction(
        addCommand(QStringLiteral("N5"), QStringLiteral("Завершить работу"), {}, &TForm1::N5Click));
    CoolTrayIcon1->setContextMenu(PopupMenu1);

    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (opensMainWindow(reason) && N1->isEnabled()) N1Click();
            });
    // The low-balance message leads to where messages are bought, an outbox message to the
    // outbox: the click does not say which message it was, so the last one decides.
    connect(CoolTrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] {
        if (messageClick_) (this->*messageClick_)();
    });
    // Shown whether or not a tray is there now: the icon docks into a tray that comes later
    // (the program started with the desktop, before its panel) or comes back after a restart.
    CoolTrayIcon1->show();
}

bool TForm1::trayAvailable() const {
    if (options_.trayAvailable) return *options_.trayAvailable;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TForm1::setTrayCommandsEnabled(bool enabled) {
    N1->setEnabled(enabled);
    N3->setEnabled(enabled);
}

void TForm1::showAccount(const QString& login, int balance) {
    const QString balanceLine = balanceText(balance);
    LabelLogin->setText(login);
    LabelBalans->setText(balanceLine);
    CoolTrayIcon1->setToolTip(objects_.profile.name + u'\n' + login + u'\n' + balanceLine);
    balance_ = balance;
    alertIfLow(login, balance);
}

void TForm1::alertIfLow(const QString& login, int balance) {
    // A transfer signs in as the paying account for a moment; only the program's own account
    // is watched.
    if (login != objects_.values.login()) return;
    // Another account of the user's own starts afresh: its fall has not been told yet.
    if (login != lowBalanceLogin_) {
        lowBalance_ = LowBalanceAlert();
        lowBalanceLogin_ = login;
    }
    int threshold = settings::kLowBalance.def;
    guarded(this, [&] { threshold = objects_.settings.Read(settings::kLowBalance); });
    if (!lowBalance_.observe(balance, threshold)) return;
    tellInTray(QStringLiteral("На счёте осталось %1 SMS").arg(balance), true, &TForm1::SMS2Click);
}

void TForm1::tellInTray(const QString& text, bool warning, void (TForm1::*onClick)()) {
    if (trayAvailable()) {
        messageClick_ = onClick;
        CoolTrayIcon1->showMessage(
            QStringLiteral("Pelikon"), text,
            warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
        return;
    }
    // Nowhere to pop up from: a notice that leaves the program running underneath.
    showNotice({this, QStringLiteral("Pelikon"), text,
                warning ? BoxIcon::Warning : BoxIcon::Information, BoxButtons::Ok});
}

void TForm1::setAccountBarShown(bool shown) {
    for (QLabel* label : {Label5, LabelLogin, LabelBalans}) label->setVisible(shown);
}

QString TForm1::signedInLogin() const {
    return LabelLogin->text();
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

void TForm1::N4Click() {
    openWebAddress(programPageAddress(objects_.profile.webSite));
}

QString TForm1::programPageAddress(const QString& site) {
    return site + QStringLiteral("/page.asp?page=soft&id=345");
}

void TForm1::N5Click() {
    ExitRequested = true;
    close();
}

QString TForm1::aboutText() {
    const QStringList lines = {
        QStringLiteral("Версия: 1.0 Beta (26.06.09)"),
        QStringLiteral("Разработчик: ") + QString::fromUtf8(build::kDeveloper),
        QStringLiteral("Поддержка: ") + QString::fromUtf8(build::kSupportUrl),
        QString(),
        QStringLiteral(
            "Программа Pelikon позволяет отправлять любое количество СМС-сообщений Вашим "
            "клиентам, покупателям, сотрудникам и т.п. Рассылать можно новости, информацию, а "
            "так же уведомления о каких-либо Важных событиях."),
        QString(),
        QStringLiteral(
            "Примеры рассылок: напоминание клиенту о скором завершении срока действия заказанной "
            "услуги, поздравления с днем рождения, информационные сообщения о балансе счета "
            "клиента, сообщения о важных событиях, рассылка текстовых купонов на скидку и тп."),
        QString(),
        QStringLiteral(
            "Рассылка SMS сообщений - это наиболее востребованный инструмент для проведения "
            "кампаний по мобильному маркетингу и своевременному уведомлению информационных "
            "подписчиков. Рассылка сообщений производится на номера любых операторов связи "
            "России!"),
        QString(),
        QStringLiteral("Рассылка может быть анонимной, Вы можете выбрать имя отправителя из "
                       "нескольких вариантов!"),
        QString(),
        QStringLiteral(
            "Для защиты от спама операторы связи будут игнорировать повторяющие SMS одному и тому "
            "же абоненту, то есть одинаковый текст можно отправить не более одного раза в день!"),
    };
    return lines.join(QLatin1Char('\n'));
}

void TForm1::ToolButton9Click() {
    showInformation(this, aboutText());
}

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
    if (!windows_.history) return;
    windows_.history->show();
    windows_.history->raise();
}
void TForm1::OutboxClick() {
    if (!windows_.outbox) return;
    windows_.outbox->show();
    windows_.outbox->raise();
    windows_.outbox->activateWindow();
}
void TForm1::ToolButton7Click() {
    if (!windows_.settings) return;
    windows_.settings->exec();
    // Whatever closed the dialog, the bar shows the login in effect.
    LabelLogin->setText(objects_.values.login());
}
void TForm1::SMS2Click() {
    if (windows_.buy) windows_.buy->exec();
}
void TForm1::N2Click() {
    if (windows_.transfer) windows_.transfer->exec();
}
void TForm1::N9Click() {
    tree_->N9Click();
}
void TForm1::ImportClick() {
    chooseAndImportContacts(this, objects_.book);
}
void TForm1::ExportClick() {
    exportContacts(this, objects_.book);
}
void TForm1::showImportHint() {
    bool anyContact = false;
    if (const auto snapshot = objects_.book.snapshot())
        for (const ContactRow& row : snapshot->rows()) anyContact = anyContact || row.kod != 0;
    ImportHint->setVisible(!anyContact);
}
void TForm1::N11Click() {
    Q_EMIT refreshRequested();
}

}  // namespace pelikon
