#include "messaging/ui/send_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "base/wait_cursor.h"
#include "contacts/core/contact_book.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"
#include "messaging/core/message_lines.h"
#include "messaging/core/message_metrics.h"
#include "messaging/core/outbox.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/recipients.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_operation.h"
#include "messaging/core/send_preview.h"
#include "messaging/core/send_request.h"
#include "messaging/core/send_time.h"
#include "messaging/core/translit.h"
#include "messaging/ui/message_editor.h"
#include "messaging/ui/preview_dialog.h"
#include "messaging/ui/send_time_dialog.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/text_prompt.h"
#include "widgets/tool_row.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

constexpr int kWidth = 516;
constexpr int kHeight = 263;

const QString kSmsPrefix = QStringLiteral("SMS: ");

// The header's tools: above the rule text, ending where its room ends.
constexpr int kToolsTop = 4;
constexpr int kToolsBottom = 26;
constexpr int kToolsRight = kWidth - 8;
// The longest name the book keeps for a template.
constexpr int kTemplateNameLimit = 255;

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

// The send runs with the wait cursor and without its own button, so a second send cannot start
// while events are let through; both come back however the send ends. While it lasts, the
// progress panel is the send's (`sending`). A personal send goes without the wait cursor
// between its requests: its progress window's "Отмена" is there to be clicked.
class SendingState {
  public:
    SendingState(QPushButton& button, QLabel& progress, bool& sending, bool waitCursor = true)
        : button_(button), sending_(sending) {
        if (waitCursor) wait_.emplace();
        button_.setEnabled(false);
        sending_ = true;
        showAsWarning(progress, false);
        progress.setText(QStringLiteral("Отправка данных в SMS шлюз..."));
        QCoreApplication::processEvents();
    }
    ~SendingState() {
        sending_ = false;
        button_.setEnabled(true);
    }
    SendingState(const SendingState&) = delete;
    SendingState& operator=(const SendingState&) = delete;

  private:
    std::optional<WaitCursor> wait_;  // made first, restored last, after the button
    QPushButton& button_;
    bool& sending_;
};

// A template's name as a menu item's text: "&" is a letter there, not a shortcut mark.
QString menuText(const QString& name) {
    return QString(name).replace(u'&', QStringLiteral("&&"));
}

QString historyNotWrittenText(const QString& reason) {
    return QStringLiteral(
               "Сообщения поставлены в очередь на отправку, но не записаны в историю "
               "сообщений:\n") +
           reason;
}

QString historyNotShownText(const QString& reason) {
    return QStringLiteral(
               "Сообщения поставлены в очередь на отправку и записаны в историю "
               "сообщений, но историю не удалось обновить:\n") +
           reason;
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
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Shape1"));
    header->setGeometry(0, 0, kWidth, 78);
    paintWhite(*header);

    Image1 = new QLabel(header);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 6, 76, 70);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(themedIcon(QStringLiteral("mail-send")).pixmap(64, 64));

    QLabel* title = label(QStringLiteral("Label1"), QStringLiteral("Отправка SMS"), header, 88, 7);
    title->setFont(tahoma(19));
    title->adjustSize();

    auto* rule = new QLabel(
        QStringLiteral("допустимая длина одной SMS в кириллице 69, в транслите до 159 символов, "
                       "более длинные сообщения будут автоматически разбиваться на несколько "
                       "SMS, не все телефоны корректно склеивают длинные SMS"),
        header);
    rule->setObjectName(QStringLiteral("Label2"));
    rule->setWordWrap(true);
    rule->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Where Tahoma is missing a wider face stands in; the text must still fit the header.
    const QRect room(89, 30, kWidth - 89 - 8, 78 - 30 - 2);
    QFont font = tahoma(11);
    for (; font.pixelSize() > 8; font.setPixelSize(font.pixelSize() - 1)) {
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1000),
                                                             Qt::TextWordWrap, rule->text());
        if (needed.height() <= room.height()) break;
    }
    rule->setFont(font);
    rule->setGeometry(room);

    buildHeaderTools(*header, title->geometry().right() + 1);
}

void TForm5::buildHeaderTools(QWidget& header, int titleEnd) {
    // Right of the title with a gap, above the rule text.
    auto* tools = new ToolRow(
        header, QRect(QPoint(titleEnd + 8, kToolsTop), QPoint(kToolsRight - 1, kToolsBottom - 1)));
    tools->setObjectName(QStringLiteral("HeaderTools"));

    templatesButton_ = tools->addTool("TemplatesButton", QStringLiteral("Шаблоны"));
    templatesButton_->setPopupMode(QToolButton::InstantPopup);
    templatesMenu_ = new QMenu(templatesButton_);
    templatesMenu_->setObjectName(QStringLiteral("TemplatesMenu"));
    templatesButton_->setMenu(templatesMenu_);
    connect(templatesMenu_, &QMenu::aboutToShow, this, &TForm5::fillTemplatesMenu);

    previewButton_ = tools->addTool("PreviewButton", QStringLiteral("Предпросмотр"));
    connect(previewButton_, &QToolButton::clicked, this, &TForm5::showPreview);

    sendLaterButton_ = tools->addTool("SendLaterButton", QStringLiteral("Отправить позже..."));
    connect(sendLaterButton_, &QToolButton::clicked, this, &TForm5::sendLater);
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
        const std::optional<Recipients> recipients = recipientsOfCurrentRow(objects_.book);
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
    Label4->setText(recipients.caption);
    smsCount->setText(QString::number(recipients.count));
    panels_[1]->setText(kSmsPrefix + smsCount->text());
    tel->setPlainText(recipients.numbers);
    // Text typed earlier goes; the switch, the sender and the progress panel stay.
    setMessageText(QString());
    panels_[0]->setText(QStringLiteral("Символов: 0"));
}

void TForm5::setMessageText(const QString& text) {
    {
        const QSignalBlocker quiet(RichEdit1);
        RichEdit1->setPlainText(text);
    }
    RichEdit1Change();
}

void TForm5::RichEdit1Change() {
    const MessageMetricsResult metrics = MessageMetrics(SplitLines(RichEdit1->toPlainText()),
                                                        CheckBox1->isChecked(), recipients_.count);
    panels_[0]->setText(metrics.charactersPanel);
    panels_[1]->setText(metrics.smsPanel);
    smsTotal_ = metrics.smsTotal;
    RichEdit1->setMaxLength(metrics.maxLength);
    showForecast();
}

void TForm5::showForecast() {
    // While sending, the panel tells how far the send has come.
    if (sending_) return;
    const BalanceForecast forecast =
        forecastBalance(context_.knownBalance ? context_.knownBalance() : std::nullopt, smsTotal_);
    panels_[2]->setText(forecast.text);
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
    // A text that names its recipient goes as a request per recipient; any other as designed.
    const PersonalTextCheck check = checkPersonalText(RichEdit1->toPlainText());
    if (check.personal || !check.problem.isEmpty()) {
        guarded(this, [this, &check] { sendPersonal(check); });
        showForecast();
        return;
    }
    {
        const SendingState sending(*Button1, *panels_[2], sending_);
        guarded(this, [this] { send(); });
    }
    // The progress is over: the panel tells what the balance will be again.
    showForecast();
}

SendOrder TForm5::orderNow() const {
    return {recipients_,
            RichEdit1->toPlainText(),
            CheckBox1->isChecked(),
            context_.signedInLogin ? context_.signedInLogin() : QString(),
            objects_.values.password(),
            Edit3->currentIndex() >= 0 ? Edit3->currentText() : QString()};
}

void TForm5::send() {
    const SendOrder order = orderNow();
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
        // The messages are queued by now: a history that cannot be written, or only not shown,
        // is reported as exactly that, and the success is still told.
        if (!sent.unrecorded.isEmpty()) {
            showError(this, historyNotWrittenText(sent.unrecorded));
        } else {
            try {
                objects_.book.reopenHistory();
            } catch (const Error& error) {
                showError(this, historyNotShownText(error.text()));
            }
        }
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
    const SignInView view{
        [this](const QString& login, int balance) {
            if (context_.showAccount) context_.showAccount(login, balance);
        },
        [this](const QString& text) { showInformation(this, text); },
        [this](const QString& text) { showWarning(this, text); },
    };
    SignIn(objects_.gateway, objects_.values.gatewayAddress(),
           objects_.settings.Read(settings::kLogin), objects_.settings.Read(settings::kPassword),
           objects_.settings.Read(settings::kSender), objects_.senders, view);
}

void TForm5::sendPersonal(const PersonalTextCheck& check) {
    if (!check.problem.isEmpty()) {
        showWarning(this, check.problem);
        return;
    }
    const SendOrder order = orderNow();
    const PersonalPlan plan = planPersonalSend(order);
    if (!plan.problem.isEmpty()) {
        showWarning(this, plan.problem);
        return;
    }
    if (plan.parts.empty()) {
        showWarning(this, QStringLiteral("В группе нет контактов: персональные сообщения "
                                         "отправлять некому."));
        return;
    }
    // Each request is charged on its own: with too little money the run would stop part way,
    // and only some customers would hear from us. The gateway still judges what it accepts.
    const std::optional<int> balance =
        context_.knownBalance ? context_.knownBalance() : std::nullopt;
    if (balance && *balance < plan.smsTotal) {
        showWarning(this, QStringLiteral("Персональные сообщения займут %1 SMS, а на счёте %2 SMS. "
                                         "Ничего не отправлено: часть получателей осталась бы без "
                                         "сообщения. Пополните баланс или сократите текст.")
                              .arg(plan.smsTotal)
                              .arg(*balance));
        return;
    }
    if (!askYesNo(this, personalSendQuestion(plan))) return;
    runPersonal(order, plan);
}

void TForm5::runPersonal(const SendOrder& order, const PersonalPlan& plan) {
    const int total = int(plan.parts.size());
    EachSendResult result;
    QString unwritten;  // why a queued message's history row was not written, the first time
    {
        const SendingState sending(*Button1, *panels_[2], sending_, false);
        QProgressDialog progress(QStringLiteral("Отправка персональных сообщений..."),
                                 QStringLiteral("Отмена"), 0, total, this);
        progress.setObjectName(QStringLiteral("PersonalProgress"));
        progress.setWindowTitle(QStringLiteral("Отправка SMS"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.show();

        const EachSendHooks hooks{
            [this, total](int index) {
                panels_[2]->setText(
                    QStringLiteral("Отправка %1 из %2...").arg(index + 1).arg(total));
            },
            {},
            [&progress](int done, int all) {
                if (progress.wasCanceled()) return false;
                progress.setValue(done);
                progress.setLabelText(QStringLiteral("Отправлено %1 из %2").arg(done).arg(all));
                // A click on "Отмена" gets in here, between two requests.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            },
        };
        // Each request marked on its way before it leaves and recorded with its history row
        // once accepted; a row that cannot be written stops nothing, and is told at the end.
        const SendNowResult sent =
            sendNow(objects_.book, objects_.gateway, objects_.values.gatewayAddress(), order,
                    plan.parts, hooks);
        result = sent.run;
        unwritten = sent.unrecorded;
        progress.hide();

        panels_[2]->setText(QStringLiteral("Получение результата операции..."));
        QCoreApplication::processEvents();
        // The balance changes with every send, however the run ended.
        guarded(this, [this] { signInAgain(); });
        panels_[2]->clear();
    }

    if (result.sent > 0) {
        QString notShown;
        try {
            objects_.book.reopenHistory();
        } catch (const Error& error) {
            notShown = error.text();
        }
        if (!unwritten.isEmpty())
            showError(this, historyNotWrittenText(unwritten));
        else if (!notShown.isEmpty())
            showError(this, historyNotShownText(notShown));
    }

    if (result.stopped) {
        QString text = QStringLiteral("Отправлено сообщений: %1 из %2, остальные не отправлены.")
                           .arg(result.sent)
                           .arg(total);
        if (!result.stopped->message.isEmpty()) text += u'\n' + result.stopped->message;
        showWarning(this, text);
    } else if (result.cancelled) {
        showInformation(this,
                        QStringLiteral("Отправка остановлена. Отправлено сообщений: %1 из %2.")
                            .arg(result.sent)
                            .arg(total));
    } else {
        showInformation(this, interpretSendReply(QStringLiteral("ok")).message);
        QDialog::done(QDialog::Accepted);
    }
}

void TForm5::fillTemplatesMenu() {
    // Submenus of the last showing go with their actions.
    qDeleteAll(templatesMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    templatesMenu_->clear();
    std::vector<MessageTemplate> saved;
    const bool read = guarded(this, [this, &saved] { saved = objects_.book.templates(); });

    if (saved.empty()) {
        QAction* none = templatesMenu_->addAction(read ? QStringLiteral("Нет сохранённых шаблонов")
                                                       : QStringLiteral("Шаблоны не прочитаны"));
        none->setEnabled(false);
    }
    for (const MessageTemplate& item : saved)
        templatesMenu_->addAction(menuText(item.name), this,
                                  [this, text = item.text] { insertTemplate(text); });
    templatesMenu_->addSeparator();

    QAction* save = templatesMenu_->addAction(QStringLiteral("Сохранить как шаблон..."), this,
                                              &TForm5::saveAsTemplate);
    save->setObjectName(QStringLiteral("SaveTemplate"));
    save->setEnabled(!RichEdit1->toPlainText().trimmed().isEmpty());

    QMenu* manage = templatesMenu_->addMenu(QStringLiteral("Управление"));
    manage->setObjectName(QStringLiteral("ManageTemplates"));
    manage->setEnabled(!saved.empty());
    for (const MessageTemplate& item : saved) {
        QMenu* one = manage->addMenu(menuText(item.name));
        one->addAction(QStringLiteral("Переименовать..."), this,
                       [this, id = item.id, name = item.name] { renameTemplate(id, name); });
        one->addAction(QStringLiteral("Удалить..."), this,
                       [this, id = item.id, name = item.name] { deleteTemplate(id, name); });
    }
}

void TForm5::insertTemplate(const QString& text) {
    // Through the editor, as typing it would: the limit holds and the counts follow.
    RichEdit1->setFocus();
    RichEdit1->typeText(text);
}

void TForm5::saveAsTemplate() {
    const QString text = RichEdit1->toPlainText();
    if (text.trimmed().isEmpty()) return;
    const std::optional<QString> answer =
        askText({this, QStringLiteral("Сохранить как шаблон"), QStringLiteral("Имя шаблона:"),
                 QString(), kTemplateNameLimit});
    if (!answer) return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) {
        showWarning(this, QStringLiteral("У шаблона должно быть имя."));
        return;
    }
    guarded(this, [this, &name, &text] {
        const std::vector<MessageTemplate> saved = objects_.book.templates();
        const bool taken =
            std::any_of(saved.begin(), saved.end(),
                        [&name](const MessageTemplate& t) { return t.name == name; });
        if (taken &&
            !askYesNo(this, QStringLiteral("Шаблон «%1» уже есть. Заменить его текст?").arg(name)))
            return;
        objects_.book.saveTemplate(name, text);
    });
}

void TForm5::renameTemplate(int id, const QString& name) {
    const std::optional<QString> answer =
        askText({this, QStringLiteral("Переименовать шаблон"), QStringLiteral("Новое имя шаблона:"),
                 name, kTemplateNameLimit});
    if (!answer) return;
    const QString renamed = answer->trimmed();
    if (renamed.isEmpty()) {
        showWarning(this, QStringLiteral("У шаблона должно быть имя."));
        return;
    }
    if (renamed == name) return;
    guarded(this, [this, id, &renamed] {
        const std::vector<MessageTemplate> saved = objects_.book.templates();
        if (std::any_of(saved.begin(), saved.end(),
                        [&renamed](const MessageTemplate& t) { return t.name == renamed; })) {
            showWarning(this, QStringLiteral("Шаблон «%1» уже есть.").arg(renamed));
            return;
        }
        objects_.book.renameTemplate(id, renamed);
    });
}

void TForm5::deleteTemplate(int id, const QString& name) {
    if (!askYesNo(this, QStringLiteral("Удалить шаблон «%1»?").arg(name))) return;
    guarded(this, [this, id] { objects_.book.deleteTemplate(id); });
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
        // No password kept with a message put off: the one in effect at the hour is used.
        SendOrder order = orderNow();
        order.password.clear();
        // Planned once, before the time is asked: what could not go later is told first, and
        // the time changes nothing else of the message.
        ScheduledMessage message = scheduleMessage(order, defaultSendTime(context_.clock));
        if (!message.entry) {
            showWarning(this, message.problem);
            return;
        }
        const std::optional<QDateTime> due = SendTimeDialog::askSendTime(this, context_.clock);
        if (!due) return;
        message.entry->due = *due;
        Outbox(objects_.book).add(*message.entry);
        if (context_.scheduled) context_.scheduled();
        showInformation(
            this, QStringLiteral("Сообщение запланировано на %1: %2, SMS: %3.\n"
                                 "Pelikon отправит его в это время, если будет "
                                 "запущен. Список — в «Запланированные сообщения».")
                      .arg(sendTimeText(message.entry->due, context_.clock), message.entry->caption,
                           QString::number(message.entry->smsTotal)));
        QDialog::done(QDialog::Accepted);
    });
}

}  // namespace pelikon
