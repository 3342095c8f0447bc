/*
 * Measures how much width a text lacks and makes the window wider to suit. widen and widenChildren
 * call each other down the widget tree, turning x into each child's coordinates on the way.
 * showWhole builds on them, and relies on its caller to keep `widened` from one text to the next.
 */
#include "widgets/text_room.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "widgets/labelled_field.h"

namespace pelikon {
namespace {

void widen(QWidget& widget, int x, int extra);

// A widget whose children the widget itself places (or a layout does) is widened as a whole.
bool placesItsChildren(const QWidget& widget) {
    // True when the children stand at fixed places and so have to be moved one by one.
    return !widget.layout() && !qobject_cast<const QAbstractSpinBox*>(&widget) &&
           !qobject_cast<const QComboBox*>(&widget) &&
           !qobject_cast<const QAbstractScrollArea*>(&widget) &&
           !qobject_cast<const QTabBar*>(&widget) && !qobject_cast<const QStackedWidget*>(&widget);
}

void widenChildren(QWidget& parent, int x, int extra) {
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A dialog owned by this widget is also its child, but has a place of its own on the
        // screen.
        if (child->isWindow()) continue;
        const QRect place = child->geometry();
        // right() is the last pixel inside: a child at 10 and 100 wide ends at 109, so it grows
        // for x = 109 and stays as it is for x = 110.
        if (place.left() >= x)
            child->move(place.left() + extra, place.top());
        else if (place.right() >= x)
            widen(*child, x - place.left(), extra);
    }
}

void widen(QWidget& widget, int x, int extra) {
    const int width = std::max(0, widget.width() + extra);
    // A fixed width would hold resize() back, so the limits themselves are moved.
    if (widget.minimumWidth() == widget.maximumWidth())
        widget.setFixedWidth(width);
    else
        widget.resize(width, widget.height());
    // Comes before the general case, which would take the control's own tab bar and page stack for
    // placed children.
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
        // The pages sit in the tab control's frame, a few pixels in.
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            widenChildren(*page, x - page->mapTo(tabs, QPoint()).x(), extra);
        }
    } else if (placesItsChildren(widget)) {
        widenChildren(widget, x, extra);
    }
}

}  // namespace

int missingWidth(const QWidget& control) {
    const auto* anyButton = qobject_cast<const QAbstractButton*>(&control);
    if (anyButton && anyButton->text().isEmpty()) return 0;
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        // A push button's own size hint asks for more than its text needs (a least width).
        const QStyle& style = *button->style();
        // With a text of 80, a margin of 6, a frame of 2 on each side and no icon, 90 are needed;
        // a button 75 wide lacks 15.
        const int needed =
            button->fontMetrics().horizontalAdvance(withoutMnemonic(button->text())) +
            style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
            2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
            (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        return std::max(0, needed - button->width());
    }
    const auto* label = qobject_cast<const QLabel*>(&control);
    if (label && (label->wordWrap() || label->text().isEmpty())) return 0;
    if (!label && !anyButton) return 0;
    return std::max(0, control.sizeHint().width() - control.width());
}

void widenAcross(QWidget& window, int x, int extra) {
    if (extra != 0) widen(window, x, extra);
}

void showWhole(QLabel& label, const QString& text, QWidget& window, int x, int& widened) {
    // A pixel or two beyond the text's advance, which some faces draw past; and the frame the
    // window manager adds around the window.
    constexpr int kSlack = 2;
    constexpr int kFrame = 20;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Widening from earlier texts is taken off first. With 200 designed and 30 already added, a
    // text needing 260 gives extra = 60 and widens by 30 more; a next one needing 150 gives 0 and
    // narrows by 60.
    const int designed = label.width() - widened;
    // How far the window may grow from its designed width; without a screen it may not grow, and a
    // long text is cut.
    const int room =
        screen
            ? std::max(0, screen->availableGeometry().width() - kFrame - (window.width() - widened))
            : 0;
    const QFontMetrics metrics = label.fontMetrics();
    const int needed = metrics.horizontalAdvance(text) + 2 * label.margin() + kSlack;
    const int extra = std::clamp(needed - designed, 0, room);
    widenAcross(window, x, extra - widened);
    widened = extra;
    const bool cut = needed - designed > room;
    // The label's width is read after widenAcross, so the text is cut to the room it finally got.
    label.setText(cut ? metrics.elidedText(text, Qt::ElideRight, label.width() - 2 * label.margin())
                      : text);
    label.setToolTip(cut ? text : QString());
}

}  // namespace pelikon
