/*
 * Places the logo, title and description at fixed pixel positions, with no layout, and turns a
 * left click on a small transparent label into programPageRequested. Creation order matters, as
 * later siblings lie above earlier ones where they overlap.
 */
#include "app/main_banner.h"

#include <QLabel>

#include "pelikon/build_config.h"
#include "widgets/clickable_label.h"
#include "widgets/icons.h"
#include "widgets/look.h"

namespace pelikon {
namespace {

// Two lines, the program's name and the support address, shared by the logo and its hot spot.
QString hint() {
    return QStringLiteral("Pelikon\n") + QString::fromUtf8(build::kSupportUrl);
}

}  // namespace

MainBanner::MainBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Banner"));
    setFixedHeight(75);
    paintWhite(*this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 3, 89, 75);
    Image1->setPixmap(bannerLogo());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Рассылка SMS"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahoma(19));
    Label1->move(84, 13);
    // No layout sizes this label, so it takes its size from the text, after the font is set.
    Label1->adjustSize();

    Label2 = new QLabel(
        QStringLiteral("отправка коротких текстовых сообщений на сотовые телефоны через Интернет"),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahoma(11));
    Label2->setWordWrap(true);
    Label2->setGeometry(85, 35, 227, 25);

    // An invisible hot spot over the logo that opens the program page.
    auto* hotSpot = new ClickableLabel(this);
    // Made after Image1, it lies above the logo and gets the clicks there. It covers x 56 to 96
    // and y 0 to 16; clicks on the rest of the logo do nothing.
    Image3 = hotSpot;
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(56, 0, 41, 17);
    Image3->setCursor(Qt::PointingHandCursor);
    // The label has no text, so screen readers need this name.
    Image3->setAccessibleName(QStringLiteral("Обновить программу"));
    connect(hotSpot, &ClickableLabel::clicked, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) Q_EMIT programPageRequested();
    });

    // The hot spot covers part of the logo, and a tooltip is not taken from a sibling underneath,
    // so both need it.
    for (QLabel* logo : {Image1, Image3}) logo->setToolTip(hint());
}

}  // namespace pelikon
