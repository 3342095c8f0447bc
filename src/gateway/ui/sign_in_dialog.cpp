/*
 * Runs the account window, where a combo box chooses between sign-in, registration and password
 * recovery, and a stack of pages shows the fields for each. The OK button runs the step for the
 * chosen mode; a mailed password stores the address as login, and a successful sign-in stores the
 * login and password and puts them into effect. Tag holds who opened the window and decides
 * whether sign-in may be chosen, whether cancelling ends the program and whether a mailed password
 * closes it. startupSignIn and N11Click can sign in without the window and open it when that
 * fails.
 */
#include "gateway/ui/sign_in_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/error.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "base/wait_cursor.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/password_recovery.h"
#include "gateway/core/registration.h"
#include "gateway/core/sign_in.h"
#include "gateway/ui/windows1251_validator.h"
#include "widgets/header_band.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

QLabel* wrappedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The flags leave out the close button, but Escape still reaches reject(), which acts as the
// cancel button. buildLayout must come before FormCreate, which uses the widgets it makes.
TForm6::TForm6(const ProgramObjects& objects, AccountContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      objects_(objects),
      context_(std::move(context)) {
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Авторизация"));
    buildLayout();
    FormCreate();
}

void TForm6::buildLayout() {
    setFixedSize(409, 319);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(headerBand(
        *this, QStringLiteral("contact-new"), QStringLiteral("Учётная запись"),
        QStringLiteral("введите логин (e-mail) и пароль для входа в систему или зарегистрируйте "
                       "новую учётную запись")));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position of an item is its mode, and the same number picks the page in Notebook1. A new
    // or moved item needs the same change in the order of the addWidget calls below and in the
    // mode constants.
    ComboBox1->addItems({QStringLiteral("Вход (авторизация в системе)"),
                         QStringLiteral("Регистрация нового аккаунта"),
                         QStringLiteral("Востановление пароля к системе")});
    makeBold(*ComboBox1);
    ComboBox1->setAccessibleName(QStringLiteral("Действие"));
    layout->addWidget(ComboBox1);
    // Only a choice the user makes goes through the origin rule.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    auto* signInPage = new QWidget(Notebook1);
    signInPage->setObjectName(QStringLiteral("Default"));
    auto* signInLayout = new QVBoxLayout(signInPage);
    QLabel* label3 =
        wrappedLabel(QStringLiteral("Label3"), QStringLiteral("Ваш логин (e-mail):"), signInPage);
    Edit1 = gatewayField("Edit1", label3, signInPage);
    QLabel* label4 =
        wrappedLabel(QStringLiteral("Label4"),
                     QStringLiteral("Введите пароль полученный при регистрации:"), signInPage);
    Edit2 = gatewayField("Edit2", label4, signInPage);
    showAsPassword(*Edit2);
    // The element type is spelled out because labels and line edits are different pointer types,
    // from which no common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{label3, Edit1, label4, Edit2})
        signInLayout->addWidget(w);
    signInLayout->addStretch(1);

    auto* registrationPage = new QWidget(Notebook1);
    registrationPage->setObjectName(QStringLiteral("Регистрация"));
    auto* registrationLayout = new QVBoxLayout(registrationPage);
    QLabel* label6 = wrappedLabel(
        QStringLiteral("Label6"),
        QStringLiteral("Введите Ваш e-mail в дальнейшем он будет использоваться в качестве логина "
                       "в системе Pelikon:"),
        registrationPage);
    Edit3 = gatewayField("Edit3", label6, registrationPage);
    QLabel* label7 = wrappedLabel(QStringLiteral("Label7"), passwordMailedText(), registrationPage);
    QLabel* label5 = wrappedLabel(
        QStringLiteral("Label5"),
        QStringLiteral("Мы не занимаемся рассылкой мобильного спама! Информационная SMS-рассылка и "
                       "SMS-реклама осуществляется только по подписке абонента, то есть только с "
                       "его согласия!"),
        registrationPage);
    QFont small = label5->font();
    small.setBold(true);
    // The factor applies to the label's own font, so a 10 point font becomes 8.5 points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label5->setFont(small);
    for (QWidget* w : std::initializer_list<QWidget*>{label6, Edit3, label7, label5})
        registrationLayout->addWidget(w);
    registrationLayout->addStretch(1);

    auto* recoveryPage = new QWidget(Notebook1);
    recoveryPage->setObjectName(QStringLiteral("Востановление пароля"));
    auto* recoveryLayout = new QVBoxLayout(recoveryPage);
    QLabel* label9 = wrappedLabel(
        QStringLiteral("Label9"),
        QStringLiteral("Введите Ваш логин (e-mail) указанный при регистрации:"), recoveryPage);
    Edit4 = gatewayField("Edit4", label9, recoveryPage);
    QLabel* label8 = wrappedLabel(QStringLiteral("Label8"), passwordMailedText(), recoveryPage);
    for (QWidget* w : std::initializer_list<QWidget*>{label9, Edit4, label8})
        recoveryLayout->addWidget(w);
    recoveryLayout->addStretch(1);

    // These three pages follow the order of the combo box items: sign-in, registration, recovery.
    Notebook1->addWidget(signInPage);
    Notebook1->addWidget(registrationPage);
    Notebook1->addWidget(recoveryPage);
    layout->addWidget(Notebook1, 1);

    auto* buttons = new QDialogButtonBox(this);
    Button2 = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The clicks go straight to the handlers and the button box's accepted signal stays
    // unconnected. OK therefore does not close the window by itself; the step that succeeds calls
    // accept().
    connect(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    layout->addWidget(buttons);
}

void TForm6::FormCreate() {
    // No other method here sets Tag, so an opener with a different origin has to set it after
    // construction.
    Tag = kOpenedByProgram;
    Notebook1->setCurrentIndex(SignInMode);
    guarded(this, [this] { Edit1->setText(storedLogin()); });
}

void TForm6::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
    // Centred on the desktop, every time it opens (while the display is being reconfigured
    // there may be no screen to centre on: it then opens where it was).
    placeWindow(*this, centredFramePosition);
}

void TForm6::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hiding is the common end of accept() and reject(), so the tray commands come back however
    // the window was closed.
    FormHide();
}

void TForm6::FormShow() {
    if (context_.setTrayCommandsEnabled) context_.setTrayCommandsEnabled(false);
    // This asks for the login in effect, not the stored one that fills Edit1. Without one, the
    // window opens on registration.
    if (objects_.values.login().isEmpty()) selectMode(RegistrationMode);
}

void TForm6::FormHide() {
    if (context_.setTrayCommandsEnabled) context_.setTrayCommandsEnabled(true);
}

// Setting the index from code does not emit activated, so ComboBox1Change does not run. The page
// has to be switched here as well, and the rule about the window's origin is not applied.
void TForm6::selectMode(int mode) {
    ComboBox1->setCurrentIndex(mode);
    Notebook1->setCurrentIndex(mode);
}

void TForm6::ComboBox1Change() {
    // Opened from the settings, the dialog is for new accounts and passwords only.
    if (Tag == kOpenedFromSettings && ComboBox1->currentIndex() == SignInMode)
        ComboBox1->setCurrentIndex(RegistrationMode);
    // The index is read again because the rule above may just have moved it from sign-in to
    // registration.
    Notebook1->setCurrentIndex(ComboBox1->currentIndex());
}

// QDialog calls this for Escape, so that key has the same effect as the cancel button, including
// the end of the program.
void TForm6::reject() {
    Button1Click();
}

void TForm6::Button1Click() {
    if (Tag == kOpenedByProgram && context_.endProgram) context_.endProgram();
    // The call names the base class because a plain reject() would come back to this handler
    // through the override and never end.
    QDialog::reject();
}

void TForm6::Button2Click() {
    const WaitCursor wait;
    // The mode is read anew for each step: the user may change it while a request runs.
    if (ComboBox1->currentIndex() == RegistrationMode) guarded(this, [this] { registerAccount(); });
    // The three tests are not exclusive. If the user moves from registration to recovery while the
    // first request runs, recovery runs next; a move from recovery back to registration starts
    // nothing more.
    if (ComboBox1->currentIndex() == RecoveryMode) guarded(this, [this] { recoverPassword(); });
    if (ComboBox1->currentIndex() == SignInMode) guarded(this, [this] { signInByHand(); });
}

void TForm6::registerAccount() {
    // The text is copied before the request, so the address stored afterwards is the one that was
    // sent, even if the field is edited meanwhile.
    const QString email = Edit3->text();
    const RegistrationOutcome outcome =
        requestRegistration(objects_.gateway, objects_.values.gatewayAddress(), {email});
    showMailOutcome(email, outcome.kind == RegistrationOutcome::Registered, outcome.message,
                    outcome.warning);
}

void TForm6::recoverPassword() {
    const QString email = Edit4->text();
    const RecoveryOutcome outcome =
        requestRecovery(objects_.gateway, objects_.values.gatewayAddress(), {email});
    showMailOutcome(email, outcome.kind == RecoveryOutcome::Mailed, outcome.message,
                    outcome.warning);
}

// Shared end of registration and recovery. Outcomes other than a mailed password change no setting
// and leave the window open for another try; an unrecognised reply has an empty message and shows
// no box.
void TForm6::showMailOutcome(const QString& email, bool mailed, const QString& message,
                             bool warning) {
    // The address becomes the login the next sign-in offers.
    if (mailed) objects_.settings.Write(settings::kLogin, email);
    if (!message.isEmpty()) (warning ? showWarning : showInformation)(this, message);
    // When the program itself opened the window, it stays up after the mail is announced, because
    // the user has yet to sign in with the password that arrives.
    if (mailed && Tag != kOpenedByProgram) accept();
}

void TForm6::signInByHand() {
    const QString login = Edit1->text();
    const QString password = Edit2->text();
    // A negative result stops here, with nothing stored and the window still open. A balance of 0
    // counts as signed in.
    if (SignIn(login, password) < 0) return;
    objects_.settings.Write(settings::kLogin, login);
    // Signed in is signed in: a keyring that cannot keep the password is reported, and the
    // next start asks for the password again.
    guarded(this, [&] { objects_.settings.Write(settings::kPassword, password); });
    // These values are set even when storing the password failed, since that write has its own
    // guard. An error raised while storing the login skips them and leaves the window open.
    objects_.values.setLogin(login);
    objects_.values.setPassword(password);
    accept();
}

QString TForm6::storedLogin() const {
    return objects_.settings.Read(settings::kLogin);
}

QString TForm6::storedPassword() const {
    return objects_.settings.Read(settings::kPassword);
}

// showAccount is left empty here. signInAsAccount uses the view as it is, because the overload it
// calls tells the account itself; SignIn below fills it in.
SignInView TForm6::messages() {
    return {{},
            [this](const QString& text) { showInformation(this, text); },
            [this](const QString& text) { showWarning(this, text); }};
}

int TForm6::SignIn(const QString& login, const QString& password) {
    SignInView view = messages();
    // Whoever signed in (a transfer's payer too), the account hears the balance.
    view.showAccount = [this](const QString& signedIn, int balance) {
        objects_.account.signedIn(signedIn, balance);
    };
    // The qualified name is needed because the member SignIn hides the free functions of that name
    // inside this class.
    return pelikon::SignIn(objects_.gateway, objects_.values.gatewayAddress(), login, password,
                           objects_.settings.Read(settings::kSender), objects_.senders, view);
}

int TForm6::signInAsAccount() {
    // Login and password come from the account object, not from the fields or the settings. The
    // sender position is read from the settings at each sign-in, so a changed choice takes effect
    // the next time.
    return pelikon::SignIn(objects_.gateway, objects_.values.gatewayAddress(), objects_.account,
                           objects_.settings.Read(settings::kSender), objects_.senders, messages());
}

void TForm6::startupSignIn() {
    guarded(this, [this] {
        // A silent sign-in needs both the ask-password setting off and a stored password. In the
        // other cases the window opens at once.
        if (!objects_.settings.Read(settings::kAskPassword)) {
            const QString password = storedPassword();
            if (!password.isEmpty()) {
                if (SignIn(storedLogin(), password) < 0) exec();
                // Leaves after a success as well as after the window has closed, so the code below
                // cannot open it a second time.
                return;
            }
        }
        // Edit1 was filled when the dialog was constructed; reading the setting again picks up a
        // login stored since then.
        Edit1->setText(storedLogin());
        exec();
    });
}

void TForm6::N11Click() {
    guarded(this, [this] {
        // exec() returns only when the window has closed, so the second sign-in follows whatever
        // the user did there. When the first one succeeds, the window does not appear and the
        // account signs in twice, asking for the sender names each time.
        if (signInAsAccount() < 0) exec();
        // Once more with the account as it is now, whatever happened above.
        signInAsAccount();
    });
}

}  // namespace pelikon
