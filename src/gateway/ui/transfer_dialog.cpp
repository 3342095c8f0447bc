#include "gateway/ui/transfer_dialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "base/settings_table.h"
#include "base/values_in_effect.h"
#include "base/wait_cursor.h"
#include "gateway/core/account.h"
#include "gateway/core/commission.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/number_text.h"
#include "gateway/core/transfer.h"
#include "gateway/ui/digit_keys.h"
#include "gateway/ui/windows1251_validator.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

// One run of "Отправить": the button stays disabled and the main window's account bar hidden
// (it may show the paying account for a moment) until the run ends, however it ends.
class TransferRun {
  public:
    TransferRun(QPushButton& button, const std::function<void(bool)>& showAccountBar)
        : button_(button), showAccountBar_(showAccountBar) {
        button_.setEnabled(false);
        if (showAccountBar_) showAccountBar_(false);
    }
    ~TransferRun() {
        if (showAccountBar_) showAccountBar_(true);
        button_.setEnabled(true);
    }
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

    void showWaitCursor() { wait_.emplace(); }

  private:
    QPushButton& button_;
    const std::function<void(bool)>& showAccountBar_;
    std::optional<WaitCursor> wait_;  // restored last, after the bar and the button
};

QLineEdit* field(const char* name, QLabel* label, int maxLength, QWidget* parent) {
    QLineEdit* edit = gatewayField(name, label, parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

TForm8::TForm8(const ProgramObjects& objects, TransferContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      objects_(objects),
      context_(std::move(context)) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Перевод SMS"));
    buildLayout();
}

void TForm8::buildLayout() {
    setFixedSize(341, 219);
    auto* layout = new QVBoxLayout(this);

    auto* account = new QGroupBox(QStringLiteral("Ваш логин и пароль"), this);
    account->setObjectName(QStringLiteral("GroupBox1"));
    auto* accountGrid = new QGridLayout(account);
    QLabel* label1 = namedLabel("Label1", QStringLiteral("Логин: "), account);
    Edit1 = field("Edit1", label1, 64, account);
    QLabel* label2 = namedLabel("Label2", QStringLiteral("Пароль: "), account);
    Edit2 = field("Edit2", label2, 64, account);
    showAsPassword(*Edit2);
    accountGrid->addWidget(label1, 0, 0);
    accountGrid->addWidget(Edit1, 0, 1);
    accountGrid->addWidget(label2, 1, 0);
    accountGrid->addWidget(Edit2, 1, 1);
    layout->addWidget(account);

    auto* recipient = new QGroupBox(QStringLiteral("Получатель"), this);
    recipient->setObjectName(QStringLiteral("GroupBox2"));
    auto* recipientGrid = new QGridLayout(recipient);
    QLabel* label3 = namedLabel("Label3", QStringLiteral("Логин: "), recipient);
    Edit3 = field("Edit3", label3, 64, recipient);
    QLabel* label4 = namedLabel("Label4", QStringLiteral("Сумма: "), recipient);
    Edit4 = field("Edit4", label4, 8, recipient);
    Edit4->setText(QStringLiteral("100"));
    Edit4->installEventFilter(this);
    QLabel* label5 = namedLabel("Label5", QStringLiteral("не менее 100 SMS"), recipient);
    QLabel* label6 = namedLabel("Label6", QStringLiteral("Комиссия за перевод:"), recipient);
    Label7 = namedLabel("Label7", commission_, recipient);
    makeBold(*Label7);
    label6->setBuddy(Label7);
    recipientGrid->addWidget(label3, 0, 0);
    recipientGrid->addWidget(Edit3, 0, 1, 1, 2);
    recipientGrid->addWidget(label4, 1, 0);
    recipientGrid->addWidget(Edit4, 1, 1);
    recipientGrid->addWidget(label5, 1, 2);
    recipientGrid->addWidget(label6, 2, 0, 1, 2);
    recipientGrid->addWidget(Label7, 2, 2);
    layout->addWidget(recipient);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Отправить"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Neither button answers Enter: a transfer starts only by its own button.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
}

void TForm8::showEvent(QShowEvent* event) {
    // A restore after minimising, or the desktop shown again, is no new opening: no new
    // commission query, and no closing mid-entry when the gateway is down.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
    // Centred on the desktop (while the display is being reconfigured there may be no screen
    // to centre on: it then opens where it was).
    placeWindow(*this, centredFramePosition);
}

void TForm8::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the dialog, only the close box and "Отмена" do.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    // Edit4KeyPress: digits and editing keys only.
    if (watched == Edit4 && isNonDigitKey(*event)) return true;
    return QDialog::eventFilter(watched, event);
}

void TForm8::FormShow() {
    const CommissionOutcome commission =
        requestCommission(objects_.gateway, objects_.values.gatewayAddress());
    if (commission.kind == CommissionOutcome::Known) {
        commission_ = commissionText(commission.percent);
        Label7->setText(commission_);
        return;
    }
    showWarning(this, commission.message);
    // The dialog still comes up, then closes by itself once its loop runs.
    Timer1->start();
}

void TForm8::Timer1Timer() {
    Timer1->stop();
    reject();
}

void TForm8::Button2Click() {
    reject();
}

void TForm8::Button1Click() {
    guarded(this, [this] { transfer(); });
}

void TForm8::transfer() {
    TransferRun run(*Button1, context_.showAccountBar);
    // Read once: the transfer goes as the question put it, whatever is typed meanwhile.
    const TransferRequest request{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()};

    const std::optional<int> amount = wholeNumber(request.amount);
    if (!amount) {
        showError(this, notIntegerText(request.amount));
        return;
    }
    if (!transferAmountAllowed(*amount, request.payer)) {
        showInformation(this, belowMinimumTransferText());
        return;
    }
    if (!askYesNo(this, transferQuestionText(request))) return;

    run.showWaitCursor();
    QCoreApplication::processEvents();

    // Signing in as the payer is also the balance check.
    const int balance = context_.signIn(request.payer, request.password);
    if (balance < 0) return;  // the sign-in has said why
    if (balance < *amount) {
        showWarning(this, insufficientFundsText(request.payer));
        return;
    }

    const TransferResult result =
        requestTransfer(objects_.gateway, objects_.values.gatewayAddress(), request);
    if (result == TransferResult::NoSuchRecipient) {
        showInformation(this, noSuchRecipientText(request.recipient));
    } else if (result == TransferResult::OutcomeUnknown) {
        // Not repeated, and the dialog stays with what the user typed.
        showWarning(this, transferOutcomeUnknownText());
    } else if (result == TransferResult::Done) {
        showInformation(this, transferDoneText(commission_));
        // Back to the account the program is signed in with.
        context_.signIn(objects_.account.login(), objects_.account.password());
        accept();
    }
}

}  // namespace pelikon
