#include "gateway/ui/buy_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "base/error.h"
#include "base/program_profile.h"
#include "base/values_in_effect.h"
#include "gateway/core/account.h"
#include "gateway/core/currency.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/price.h"
#include "gateway/core/shop_address.h"
#include "gateway/ui/digit_keys.h"
#include "pelikon/build_config.h"
#include "widgets/header_band.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/placement.h"
#include "widgets/web_opener.h"
#include "widgets/window_placer.h"

namespace pelikon {
namespace {

const QString kRoubles = QStringLiteral(" руб.");

}  // namespace

TForm10::TForm10(const ProgramObjects& objects, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      objects_(objects) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Покупка SMS"));
    buildLayout();
}

void TForm10::buildLayout() {
    setFixedSize(360, 205);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(headerBand(*this, QStringLiteral("mail-send"), QStringLiteral("Покупка SMS"),
                                 QStringLiteral("Укажите количество приобретаемых SMS")));

    auto* priceRow = new QHBoxLayout;
    QLabel* label3 = namedLabel("Label3", QStringLiteral("Цена за один SMS:"), this);
    Label4 = namedLabel("Label4", QStringLiteral("0") + kRoubles, this);
    makeBold(*Label4);
    label3->setBuddy(Label4);
    priceRow->addWidget(label3);
    priceRow->addWidget(Label4);
    priceRow->addStretch(1);
    layout->addLayout(priceRow);
    layout->addWidget(
        namedLabel("Label6", QStringLiteral("(плюс комиссия платёжной системы)"), this));

    auto* quantity = new QGroupBox(QStringLiteral("Кол-во SMS:"), this);
    quantity->setObjectName(QStringLiteral("GroupBox1"));
    auto* quantityRow = new QHBoxLayout(quantity);
    Edit1 = new QLineEdit(QStringLiteral("1"), quantity);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    makeBold(*Edit1);
    Edit1->installEventFilter(this);
    Edit1->setAccessibleName(quantity->title());
    QLabel* label5 = namedLabel("Label5", QStringLiteral("шт."), quantity);
    label5->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Купить"), quantity);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    quantityRow->addWidget(Edit1);
    quantityRow->addWidget(label5);
    quantityRow->addStretch(1);
    quantityRow->addWidget(Button1);
    layout->addWidget(quantity);

    connect(Edit1, &QLineEdit::textChanged, this, &TForm10::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
}

void TForm10::showEvent(QShowEvent* event) {
    // A restore after minimising, or the desktop shown again, is no new opening: no new price
    // query, and no closing mid-entry when the gateway is down.
    if (!event->spontaneous()) guarded(this, [this] { FormShow(); });
    QDialog::showEvent(event);
    // Centred on the desktop (while the display is being reconfigured there may be no screen
    // to centre on: it then opens where it was).
    placeWindow(*this, centredFramePosition);
}

void TForm10::keyPressEvent(QKeyEvent* event) {
    // No cancel button: only the close box closes the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    // Edit1KeyPress: digits and editing keys only.
    if (watched == Edit1 && isNonDigitKey(*event)) return true;
    return QDialog::eventFilter(watched, event);
}

void TForm10::FormShow() {
    const PriceOutcome offer = requestPrice(objects_.gateway, objects_.values.gatewayAddress(),
                                            {objects_.account.login()});
    if (offer.kind == PriceOutcome::NoReply) {
        // Nothing to buy at: the dialog closes as soon as its loop runs.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    price_ = offer.price;
    Label4->setText(price_ + kRoubles);
    // The new price shows even so; the shop code of an earlier reply stays.
    if (offer.kind == PriceOutcome::BadShopCode) throw Error(offer.message);
    Tag = offer.shopCode;
}

void TForm10::Edit1Change() {
    const QString text = Edit1->text();
    Button1->setEnabled(!text.isEmpty() && text != QLatin1String("0"));
}

void TForm10::Button1Click() {
    guarded(this, [this] { buy(); });
}

void TForm10::buy() {
    const QString point = regionalDecimalPoint();
    const Currency total = purchaseTotal(price_, Edit1->text(), point);
    openWebAddress(shopAddress(objects_.profile.webSite, shortestText(total, point), Tag,
                               objects_.account.login()));
    accept();
}

}  // namespace pelikon
