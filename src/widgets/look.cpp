#include "widgets/look.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QWidget>

namespace pelikon {

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFont tahoma(int pixels, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void paintWhite(QWidget& band) {
    band.setAutoFillBackground(true);
    QPalette palette = band.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    band.setPalette(palette);
}

namespace {

// The style it is made from, except that it asks for '*' as the echo character.
class StarEchoStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void showAsPassword(QLineEdit& edit) {
    edit.setEchoMode(QLineEdit::Password);
    // Styles choose the echo character. The field gets a style of its own that differs in that
    // alone: a style sheet would do the same, at the cost of Qt's whole style sheet machinery.
    // Made by name from the style underneath where the application's is itself a proxy.
    const QStyle* application = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(application))
        application = proxy->baseStyle();
    auto* style = new StarEchoStyle(application->name());
    style->setParent(&edit);
    edit.setStyle(style);
}

void makeBold(QWidget& widget) {
    QFont bold = widget.font();
    bold.setBold(true);
    widget.setFont(bold);
}

void fitWrapped(QLabel& label, const QRect& room, QFont font) {
    for (; font.pixelSize() > 8; font.setPixelSize(font.pixelSize() - 1)) {
        const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1000),
                                                             Qt::TextWordWrap, label.text());
        if (needed.height() <= room.height()) break;
    }
    label.setFont(font);
    label.setGeometry(room);
}

void showAsWarning(QWidget& widget, bool warning) {
    QPalette palette = widget.palette();
    const QPalette standard =
        widget.parentWidget() != nullptr ? widget.parentWidget()->palette() : QPalette();
    palette.setColor(QPalette::WindowText,
                     warning ? QColor(0xb0, 0x00, 0x20) : standard.color(QPalette::WindowText));
    widget.setPalette(palette);
}

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Some carry what the gateway sent (a price, a commission): a captive portal's page in
    // their place must read as the text it is, never render as a page.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace pelikon
