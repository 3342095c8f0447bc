#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <algorithm>

#include "base/settings_store.h"
#include "base/store_error.h"
#include "base/values_in_effect.h"
#include "gateway/ui/sign_in_dialog.h"
#include "gateway/ui/windows1251_validator.h"
#include "messaging/core/quiet_hours.h"
#include "pelikon/build_config.h"
#include "widgets/edge_placement.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placed.h"
#include "widgets/text_room.h"

namespace pelikon {
namespace {

constexpr int kClientWidth = 365;
constexpr int kClientHeight = 310;
// Room left under the window above the screen's bottom edge.
constexpr int kBottomGap = 100;
constexpr int kEditHeight = 21;
constexpr int kCheckBoxHeight = 17;
constexpr int kLabelHeight = 13;

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    return placed<QLabel>(parent, name, geometry, text);
}

QLineEdit* edit(QWidget* parent, const char* name, QRect geometry) {
    auto* field = placed<QLineEdit>(parent, name, geometry);
    field->setValidator(new Windows1251Validator(field));
    return field;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, QPoint at) {
    return placed<QCheckBox>(parent, name, QRect(at, QSize(289, kCheckBoxHeight)), text);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    return placed<QPushButton>(parent, name, geometry, text);
}

QGroupBox* groupBox(QWidget* parent, const char* name, QRect geometry) {
    return placed<QGroupBox>(parent, name, geometry);
}

}  // namespace

TForm4::TForm4(const ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), settings_(objects.settings), values_(objects.values) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Настройки"));
    // A tool window: thin caption with a close box, and a fixed size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(windowFont());

    buildLayout();
    bindValuesInEffect();
    FormCreate();
}

void TForm4::buildLayout() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(11, 15, 345, 251);

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Основные"));
    GroupBox2 = groupBox(TabSheet2, "GroupBox2", QRect(8, 4, 321, 211));
    Label5 = label(GroupBox2, "Label5", QStringLiteral("SMS шлюз для отправки сообщений:"),
                   QRect(16, 20, 289, kLabelHeight));
    Edit4 = edit(GroupBox2, "Edit4", QRect(16, 36, 289, kEditHeight));
    Label5->setBuddy(Edit4);
    CheckBox2 = checkBox(GroupBox2, "CheckBox2",
                         QStringLiteral("Автозапуск программы в месте с Windows"), QPoint(16, 72));
    CheckBox3 =
        checkBox(GroupBox2, "CheckBox3",
                 QStringLiteral("Проверять обновление программы в Интернет"), QPoint(16, 99));
    LabelLowBalance =
        label(GroupBox2, "LabelLowBalance", QStringLiteral("Предупреждать, когда баланс ниже"),
              QRect(16, 128, 200, kLabelHeight));
    EditLowBalance =
        placed<QSpinBox>(GroupBox2, "EditLowBalance", QRect(216, 124, 89, kEditHeight));
    EditLowBalance->setRange(0, 99999);
    EditLowBalance->setSuffix(QStringLiteral(" SMS"));
    EditLowBalance->setToolTip(QStringLiteral("0 — не предупреждать"));
    LabelLowBalance->setBuddy(EditLowBalance);
    // "Не отправлять рассылки с [21:00] до [09:00]": the check box names the first time, the
    // label "до" the second.
    CheckQuietHours = placed<QCheckBox>(GroupBox2, "CheckQuietHours", QRect(16, 156, 170, 17),
                                        QStringLiteral("Не отправлять рассылки с"));
    EditQuietFrom = placed<QTimeEdit>(GroupBox2, "EditQuietFrom", QRect(188, 154, 48, kEditHeight));
    LabelQuietUntil = label(GroupBox2, "LabelQuietUntil", QStringLiteral("до"),
                            QRect(240, 158, 18, kLabelHeight));
    EditQuietUntil =
        placed<QTimeEdit>(GroupBox2, "EditQuietUntil", QRect(260, 154, 48, kEditHeight));
    for (QTimeEdit* time : {EditQuietFrom, EditQuietUntil}) {
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setButtonSymbols(QAbstractSpinBox::NoButtons);
        time->setEnabled(false);
        connect(CheckQuietHours, &QCheckBox::toggled, time, &QWidget::setEnabled);
    }
    EditQuietFrom->setAccessibleName(QStringLiteral("Не отправлять рассылки с"));
    LabelQuietUntil->setBuddy(EditQuietUntil);
    CheckQuietHours->setToolTip(
        QStringLiteral("Рассылки (больше одного получателя) в эти часы ждут утра; сообщение "
                       "одному человеку уходит сразу."));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Подключение"));
    GroupBox1 = groupBox(TabSheet1, "GroupBox1", QRect(8, 4, 321, 213));
    Image2 = label(GroupBox1, "Image2", QString(), QRect(16, 16, 32, 32));
    // The theme's password picture where it has one; the bundled account picture otherwise.
    const QString picture = themeHasIcon(QStringLiteral("dialog-password"))
                                ? QStringLiteral("dialog-password")
                                : QStringLiteral("avatar-default");
    Image2->setPixmap(themedIcon(picture).pixmap(32, 32));
    Label3 = label(
        GroupBox1, "Label3",
        QStringLiteral("Для авторизации укажите логин и пароль или зарегистрируйте новый аккуант"),
        QRect(56, 17, 233, 31));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = label(GroupBox1, "Label1", QStringLiteral("Логин (e-mail):"),
                   QRect(16, 55, 204, kLabelHeight));
    Edit1 = edit(GroupBox1, "Edit1", QRect(16, 71, 204, kEditHeight));
    Label1->setBuddy(Edit1);
    Label2 =
        label(GroupBox1, "Label2", QStringLiteral("Пароль:"), QRect(16, 100, 204, kLabelHeight));
    Edit2 = edit(GroupBox1, "Edit2", QRect(16, 116, 204, kEditHeight));
    showAsPassword(*Edit2);
    Label2->setBuddy(Edit2);
    CheckBox1 = checkBox(GroupBox1, "CheckBox1",
                         QStringLiteral("Требовать ввод пароля при запуске"), QPoint(16, 148));
    Button3 = button(GroupBox1, "Button3",
                     QStringLiteral("Регистрация нового аккаунта/Востановление пароля"),
                     QRect(15, 175, 292, 25));

    PageControl1->setCurrentWidget(TabSheet2);

    Button1 = button(this, "Button1", QStringLiteral("ОК"), QRect(192, 276, 75, 25));
    Button1->setDefault(true);
    Button2 = button(this, "Button2", QStringLiteral("Отмена"), QRect(280, 276, 75, 25));

    growForTexts();

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
}

void TForm4::growForTexts() {
    // Where a wider face stands in for the designed one, the dialog grows across the middle of
    // its texts (clear of the buttons below) until the longest fits.
    constexpr int kAcross = 150;
    int extra = 0;
    for (const QWidget* control : findChildren<QWidget*>())
        if (!control->isHidden()) extra = std::max(extra, missingWidth(*control));
    widenAcross(*this, kAcross, extra);
}

void TForm4::bindValuesInEffect() {
    // The three fields are the values in effect: any change of the text (typed, pasted or set)
    // is the new value, and a value set elsewhere (a sign-in) shows in the field. Setting the
    // text only when it differs keeps the user's cursor and ends the round trip.
    const auto bind = [this](QLineEdit* field, const QString& current,
                             void (ValuesInEffect::*changed)(const QString&),
                             void (ValuesInEffect::*set)(const QString&)) {
        field->setText(current);
        connect(field, &QLineEdit::textChanged, this,
                [this, set](const QString& text) { (values_.*set)(text); });
        connect(&values_, changed, field, [field](const QString& value) {
            if (field->text() != value) field->setText(value);
        });
    };
    bind(Edit4, values_.gatewayAddress(), &ValuesInEffect::gatewayAddressChanged,
         &ValuesInEffect::setGatewayAddress);
    bind(Edit1, values_.login(), &ValuesInEffect::loginChanged, &ValuesInEffect::setLogin);
    bind(Edit2, values_.password(), &ValuesInEffect::passwordChanged, &ValuesInEffect::setPassword);
}

void TForm4::FormCreate() {
    // Each read on its own: a value the store cannot read is reported and the rest still load.
    guarded(this, [this] { CheckBox2->setChecked(settings_.IsAutostartOn()); });
    placeAtRightEdge(*this, kBottomGap);
    loadValuesInEffect();
    guarded(this, [this] { CheckBox1->setChecked(settings_.Read(settings::kAskPassword)); });
    guarded(this, [this] { CheckBox3->setChecked(settings_.Read(settings::kUpdate)); });
    EditLowBalance->setValue(settings::kLowBalance.def);
    guarded(this, [this] { EditLowBalance->setValue(settings_.Read(settings::kLowBalance)); });
    guarded(this, [this] {
        const QuietHours quiet = readQuietHours(settings_);
        CheckQuietHours->setChecked(quiet.on);
        EditQuietFrom->setTime(quiet.from);
        EditQuietUntil->setTime(quiet.until);
    });
}

void TForm4::loadValuesInEffect() {
    // The same unreadable file fails every value alike: its text is shown once.
    QStringList errors = values_.load(settings_);
    errors.removeDuplicates();
    for (const QString& error : errors) showError(this, error);
}

void TForm4::Button1Click() {
    const bool stored = guarded(this, [this] {
        settings_.SetAutostart(CheckBox2->isChecked());
        settings_.Write(settings::kLogin, Edit1->text());
        // A password the keyring cannot take is reported, but it must not cost the user the
        // other settings: the next start then finds no password and asks for it.
        try {
            settings_.Write(settings::kPassword, Edit2->text());
        } catch (const StoreError& error) {
            showError(this, error.text());
        }
        settings_.Write(settings::kAskPassword, CheckBox1->isChecked());
        settings_.Write(settings::kUpdate, CheckBox3->isChecked());
        settings_.Write(settings::kLowBalance, EditLowBalance->value());
        writeQuietHours(settings_, {CheckQuietHours->isChecked(), EditQuietFrom->time(),
                                    EditQuietUntil->time()});
        settings_.Write(settings::kWeb, Edit4->text());
    });
    if (!stored) return;
    // Its outcome needs nothing here: it shows the account or its own message.
    if (signIn_) guarded(this, [this] { signIn_->SignIn(Edit1->text(), Edit2->text()); });
    accept();
}

void TForm4::Button2Click() {
    reject();
}

void TForm4::Button3Click() {
    if (!signIn_) return;
    // Opened from here, its cancel only closes it, for the rest of the run.
    signIn_->Tag = TForm6::kOpenedFromSettings;
    signIn_->selectMode(TForm6::RegistrationMode);
    signIn_->exec();
}

}  // namespace pelikon
