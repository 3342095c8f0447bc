#include "messaging/ui/send_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/stop_list.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"
#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/recipients.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_preview.h"
#include "messaging/core/send_request.h"
#include "messaging/ui/message_editor.h"
#include "messaging/ui/personal_send_run.h"
#include "messaging/ui/preview_dialog.h"
#include "messaging/ui/send_header.h"
#include "messaging/ui/send_later.h"
#include "messaging/ui/sending_state.h"
#include "messaging/ui/templates_menu.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/text_room.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

constexpr int kWidth = 516;
constexpr int kHeight = 263;

const QString kSmsPrefix = QStringLiteral("SMS: ");

QLabel* label(const QString& name, const QString& text, QWidget* parent, int x, int y) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setTextFormat(Qt::PlainText);
    result->move(x, y);
    result->adjustSize();
    return result;
}

// A hidden picture the recipient icon is copied from.
QLabel* hiddenPicture(const QString& name, const QString& icon, QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setFixedSize(32, 32);
    picture->setPixmap(themedIcon(icon).pixmap(32, 32));
    picture->hide();
    return picture;
}

}  // namespace

TForm5::TForm5(const ProgramObjects& objects, SendContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      objects_(objects),
      context_(std::move(context)) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Отправка SMS"));
    setFont(windowFont());
    setFixedSize(kWidth, kHeight);
    buildLayout();

    showSenders();
    connect(&objects_.senders, &SenderList::namesChanged, this, &TForm5::showSenders);
    // A refresh meanwhile: what the balance will be after this send follows it.
    connect(&objects_.account, &Account::changed, this, &TForm5::showForecast);
    connect(&objects_.senders, &SenderList::selectionChanged, Edit3, &QComboBox::setCurrentIndex);
    connect(Edit3, &QComboBox::activated, &objects_.senders, &SenderList::select);
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TForm5::RichEdit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

void TForm5::buildLayout() {
    buildHeader();

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 78, kWidth, 2);

    label(QStringLiteral("Label3"), QStringLiteral("Кому:"), this, 24, 97);

    auto* recipient = new QFrame(this);
    recipient->setObjectName(QStringLiteral("Panel1"));
    recipient->setFrameStyle(QFrame::Box | QFrame::Plain);
    recipient->setGeometry(58, 94, 228, 21);
    paintWhite(*recipient);
    Image2 = new QLabel(recipient);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(2, 1, 19, 19);
    Image2->setScaledContents(true);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Группа контактов: Общая"), recipient,
                   25, 2);
    Label4->setFixedWidth(228 - 25 - 2);
    Label4->setAccessibleDescription(QStringLiteral("Кому"));

    QLabel* senderLabel =
        label(QStringLiteral("Label5"), QStringLiteral("Отправитель:"), this, 293, 97);
    Edit3 = new QComboBox(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEditable(false);
    // The list starts at 367 unless a wider stand-in font needs more room for its label; its
    // right edge stays.
    const int listLeft = std::max(367, senderLabel->geometry().right() + 5);
    Edit3->setGeometry(listLeft, 93, 489 - listLeft, Edit3->sizeHint().height());
    senderLabel->setBuddy(Edit3);

    RichEdit1 = new MessageEditor(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("Текст сообщения"));
    RichEdit1->setGeometry(24, 121, 465, 82);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setMaxLength(kInputLimitTranslit);

    CheckBox1 = new QCheckBox(QStringLiteral("автоматически конвертировать в транслит"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(24, 216);
    CheckBox1->adjustSize();

    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(303, 212, 75, 25);
    Button1 = new QPushButton(QStringLiteral("Отправить SMS"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(383, 212, 105, 25);
    Button1->setDefault(true);

    buildStatusBar();

    smsCount = new QLabel(QStringLiteral("1"), this);
    smsCount->setObjectName(QStringLiteral("smsCount"));
    smsCount->hide();
    tel = new QPlainTextEdit(this);
    tel->setObjectName(QStringLiteral("tel"));
    tel->hide();
    Image3 = hiddenPicture(QStringLiteral("Image3"), QStringLiteral("folder"), this);
    Image4 = hiddenPicture(QStringLiteral("Image4"), QStringLiteral("avatar-default"), this);
}

void TForm5::buildHeader() {
    auto* header = new SendHeader(kWidth, this);
    QToolButton* templates = header->templatesButton();
    templates->setMenu(new TemplatesMenu(
        objects_.book, [this] { return RichEdit1->toPlainText(); },
        [this](const QString& text) {
            // Through the editor, as typing it would: the limit holds and the counts follow;
            // never glued to the word before or after the cursor.
            RichEdit1->setFocus();
            const QString written = RichEdit1->toPlainText();
            const QTextCursor cursor = RichEdit1->textCursor();
            RichEdit1->typeText(SeparatedInsertion(written.left(cursor.selectionStart()), text,
                                                   written.mid(cursor.selectionEnd())));
        },
        this, templates));
    connect(header, &SendHeader::previewRequested, this, &TForm5::showPreview);
    connect(header, &SendHeader::sendLaterRequested, this, &TForm5::sendLater);
}

void TForm5::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[] = {180, 90, 0};  // the last panel fills the rest
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        if (widths[i] > 0) {
            panel->setFixedWidth(widths[i]);
            panel->setAlignment(Qt::AlignCenter);
        }
        StatusBar1->addPermanentWidget(panel, widths[i] > 0 ? 0 : 1);
        panels_[i] = panel;
    }
    const int height = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, kHeight - height, kWidth, height);
}

void TForm5::showSenders() {
    Edit3->clear();
    Edit3->addItems(objects_.senders.names());
    Edit3->setCurrentIndex(objects_.senders.selected());
}

void TForm5::prepare() {
    guarded(this, [this] {
        // Those who asked not to be written to are left out: the count and the cost follow.
        std::optional<Recipients> recipients =
            recipientsOfCurrentRow(objects_.book, StopList(objects_.book.file()).numbers());
        if (!recipients) return;  // an empty book: nobody to write to
        showRecipients(*recipients);
        show();
        raise();
        activateWindow();
    });
}

void TForm5::showRecipients(const Recipients& recipients) {
    recipients_ = recipients;
    Image2->setPixmap((recipients.group ? Image3 : Image4)->pixmap());
    showCaption(recipients.caption);
    smsCount->setText(QString::number(recipients.count));
    panels_[1]->setText(kSmsPrefix + QString::number(recipients.count));
    tel->setPlainText(recipients.numbers);
    // Text typed earlier goes; the switch, the sender and the progress panel stay.
    setMessageText(QString());
    panels_[0]->setText(QStringLiteral("Символов: 0"));
}

void TForm5::showCaption(const QString& caption) {
    // Through the recipient field, left of the sender and the buttons: the dialog grows there
    // until the caption fits.
    constexpr int kAcross = 200;
    showWhole(*Label4, caption, *this, kAcross, captionRoom_);
    Label4->setAccessibleName(caption);
}

void TForm5::setMessageText(const QString& text) {
    {
        const QSignalBlocker quiet(RichEdit1);
        RichEdit1->setPlainText(text);
    }
    RichEdit1Change();
}

void TForm5::RichEdit1Change() {
    const QString typed = RichEdit1->toPlainText();
    const MessageMetricsResult metrics =
        MessageMetrics(SplitLines(typed), CheckBox1->isChecked(), recipients_.count);
    panels_[0]->setText(metrics.charactersPanel);
    // A text naming its recipient costs what each filled copy takes, as the preview says.
    smsTotal_ = smsTotalOf(recipients_, typed, CheckBox1->isChecked());
    panels_[1]->setText(kSmsPrefix + QString::number(smsTotal_));
    RichEdit1->setMaxLength(metrics.maxLength);
    showForecast();
}

void TForm5::showForecast() {
    // While sending, the panel tells how far the send has come.
    if (sending_) return;
    const BalanceForecast forecast = forecastBalance(objects_.account.balance(), smsTotal_);
    const QString stopped = stoppedText(recipients_.stopped);
    panels_[2]->setText(stopped.isEmpty()         ? forecast.text
                        : forecast.text.isEmpty() ? stopped
                                                  : forecast.text + QStringLiteral("; ") + stopped);
    panels_[2]->setToolTip(panels_[2]->text());
    showAsWarning(*panels_[2], forecast.shortfall);
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the desktop, every time it opens (while the display is being reconfigured
    // there may be no screen to centre on: it then opens where it was).
    placeWindow(*this, centredFramePosition);
    FormShow();
}

void TForm5::FormShow() {
    RichEdit1->setFocus();
}

void TForm5::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising the desktop is not closing the dialog.
    if (!event->spontaneous()) FormClose();
}

void TForm5::FormClose() {
    // The next sign-in selects this sender again.
    guarded(this, [this] { objects_.settings.Write(settings::kSender, Edit3->currentIndex()); });
}

void TForm5::reject() {
    Button2Click();
}

void TForm5::Button2Click() {
    QDialog::done(QDialog::Rejected);
}

void TForm5::Button1Click() {
    // Read once: the send goes as the controls stood at the click, without a number stopped
    // since the dialog was filled.
    SendOrder order = orderNow();
    if (!guarded(this, [this, &order] {
            leaveOutStopped(order.recipients, StopList(objects_.book.file()).numbers());
        }))
        return;
    if (order.recipients.count == 0 && order.recipients.stopped > 0) {
        showWarning(this, allStoppedText());
        return;
    }
    QuietChoice choice = QuietChoice::Cancelled;
    guarded(this, [this, &order, &choice] {
        choice = askInQuietHours(this, objects_.book, order, context_.clock,
                                 readQuietHours(objects_.settings));
    });
    if (choice == QuietChoice::PutOff) {
        if (context_.scheduled) context_.scheduled();
        QDialog::done(QDialog::Accepted);
    }
    if (choice != QuietChoice::SendNow) return;
    // A text that names its recipient goes as a request per recipient; any other as designed.
    const PersonalTextCheck check = checkPersonalText(order.typed);
    if (check.personal || !check.problem.isEmpty()) {
        guarded(this, [this, &check, &order] {
            PersonalSendRun run(objects_,
                                {this, Button1, panels_[2], &sending_, [this] { signInAgain(); }});
            if (run.run(check, order)) QDialog::done(QDialog::Accepted);
        });
        showForecast();
        return;
    }
    {
        const SendingState sending(*Button1, *panels_[2], sending_);
        guarded(this, [this, &order] { send(order); });
    }
    // The progress is over: the panel tells what the balance will be again.
    showForecast();
}

SendOrder TForm5::orderNow() const {
    return {recipients_,
            RichEdit1->toPlainText(),
            CheckBox1->isChecked(),
            objects_.account.login(),
            objects_.account.password(),
            Edit3->currentIndex() >= 0 ? Edit3->currentText() : QString()};
}

void TForm5::send(const SendOrder& order) {
    const SendPlan plan = planSend(order);
    // The editor shows the text as it goes out, so the SMS panel counts exactly what is sent.
    setMessageText(QString());
    setMessageText(plan.text);
    QCoreApplication::processEvents();

    // Marked on its way in the book before it leaves, recorded with its history row once
    // accepted: a program stopped meanwhile leaves it in the outbox, never a silent charge.
    const SendNowResult sent =
        sendNow(objects_.book, objects_.gateway, objects_.values.gatewayAddress(), order, {plan});
    const SendOutcome outcome = sent.outcome();

    panels_[2]->setText(QStringLiteral("Получение результата операции..."));
    QCoreApplication::processEvents();
    // The balance changes with every send, whatever the gateway answered.
    guarded(this, [this] { signInAgain(); });
    panels_[2]->clear();

    if (outcome.kind == SendOutcome::Queued) {
        // The messages are queued by now: the success is told whatever became of the history.
        reportHistory(this, objects_.book, sent.unrecorded);
        showInformation(this, outcome.message);
        QDialog::done(QDialog::Accepted);
    } else if (!outcome.message.isEmpty()) {
        if (outcome.warning)
            showWarning(this, outcome.message);
        else
            showInformation(this, outcome.message);
    }
}

void TForm5::signInAgain() {
    const SignInView view{{},
                          [this](const QString& text) { showInformation(this, text); },
                          [this](const QString& text) { showWarning(this, text); }};
    SignIn(objects_.gateway, objects_.values.gatewayAddress(), objects_.account,
           objects_.settings.Read(settings::kSender), objects_.senders, view);
}

void TForm5::showPreview() {
    guarded(this, [this] {
        SendPreviewDialog dialog(
            previewSend(recipients_, RichEdit1->toPlainText(), CheckBox1->isChecked()), this);
        dialog.exec();
    });
}

void TForm5::sendLater() {
    guarded(this, [this] {
        if (putOff(this, objects_.book, orderNow(), context_.clock,
                   readQuietHours(objects_.settings))) {
            if (context_.scheduled) context_.scheduled();
            QDialog::done(QDialog::Accepted);
        }
    });
}

}  // namespace pelikon
