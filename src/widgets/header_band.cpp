/*
 * Builds a picture beside a title and explanation, as one widget whose child labels are deleted
 * with it.
 */
#include "widgets/header_band.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/icons.h"
#include "widgets/look.h"

namespace pelikon {

QWidget* headerBand(QWidget& parent, const QString& iconName, const QString& title,
                    const QString& explanation) {
    auto* header = new QWidget(&parent);
    header->setObjectName(QStringLiteral("Panel1"));
    paintWhite(*header);
    auto* row = new QHBoxLayout(header);
    auto* picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(themedIcon(iconName).pixmap(32, 32));
    // Stretch 0 here against 1 for the text gives spare width to the text; top alignment keeps the
    // picture level with the title when the explanation wraps.
    row->addWidget(picture, 0, Qt::AlignTop);

    // Made without a parent: addLayout() below hands it to the row.
    auto* text = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("Label1"));
    titleLabel->setFont(tahoma(19));
    text->addWidget(titleLabel);
    auto* explanationLabel = new QLabel(explanation, header);
    explanationLabel->setObjectName(QStringLiteral("Label2"));
    explanationLabel->setWordWrap(true);
    text->addWidget(explanationLabel);
    row->addLayout(text, 1);
    return header;
}

}  // namespace pelikon
