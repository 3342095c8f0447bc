#include "widgets/tool_row.h"

#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

namespace pelikon {
namespace {

// The style's tool button leaves more air around the text than a corner has room for.
class RowTool : public QToolButton {
  public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override {
        const QSize standard = QToolButton::sizeHint();
        // A menu's arrow sits in the bottom right corner, beside the text.
        const int arrow = menu() != nullptr ? 6 : 0;
        const int needed = fontMetrics().horizontalAdvance(text()) + 10 + arrow;
        return {std::min(standard.width(), needed), standard.height()};
    }
};

constexpr int kSmallestType = 8;

}  // namespace

ToolRow::ToolRow(QWidget& parent, const QRect& room) : QWidget(&parent), room_(room) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    fit();
}

QToolButton* ToolRow::addTool(const char* name, const QString& text) {
    auto* button = new RowTool(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    layout()->addWidget(button);
    fit();
    return button;
}

bool ToolRow::event(QEvent* event) {
    // The layout has taken in the change by now (a button added or shown, a text changed).
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) fit();
    return handled;
}

void ToolRow::fit() {
    QFont type = font();
    int pixels = QFontInfo(type).pixelSize();
    while (sizeHint().width() > room_.width() && pixels > kSmallestType) {
        type.setPixelSize(--pixels);
        setFont(type);
        layout()->invalidate();
    }
    const QSize size = sizeHint();
    setGeometry(room_.right() + 1 - size.width(), room_.top(), size.width(),
                std::min(size.height(), room_.height()));
}

}  // namespace pelikon
