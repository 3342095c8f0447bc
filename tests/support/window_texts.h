#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace pelikon::test {

// What a window shows of its texts and its fields, as a user and a screen reader meet them.

// A field's name and kind, for a failure message.
inline QString fieldName(const QWidget& field) {
    return field.objectName() + QStringLiteral(" (") +
           QString::fromLatin1(field.metaObject()->className()) + u')';
}

// A control's name and text, for a failure message.
inline QString described(const QWidget& widget, const QString& text) {
    return widget.objectName() + QStringLiteral(" «") + text + u'»';
}

// The text as drawn: a label's "&" marks its buddy's key ("&&" is one "&").
inline QString drawnText(const QString& text, bool mnemonic) {
    if (!mnemonic) return text;
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && ++i == text.size()) break;
        drawn += text.at(i);
    }
    return drawn;
}

// The room a control has for its text on one line, and the text as drawn; none (-1) for what
// is no one-line text (a picture, a word-wrapped label).
inline int textRoom(const QWidget& widget, QString& text) {
    const QFontMetrics metrics = widget.fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->wordWrap() || label->text().isEmpty()) return -1;
        text = drawnText(label->text(), label->buddy() && label->textFormat() != Qt::RichText);
        return label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    if (!button || button->text().isEmpty()) return -1;
    text = drawnText(button->text(), true);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle& style = *button->style();
    if (qobject_cast<const QCheckBox*>(button))
        return style.subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    if (qobject_cast<const QRadioButton*>(button))
        return style.subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    if (qobject_cast<const QPushButton*>(button))
        return button->width() - style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) -
               2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return -1;
}

// Every text of `window` in view that its control cuts (too narrow for it) or that sticks out
// of a control around it; empty when every text shows whole.
inline QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        QString text;
        const int room = textRoom(*widget, text);
        if (room < 0) continue;
        const int needed = widget->fontMetrics().horizontalAdvance(text);
        if (needed > room)
            clipped << described(*widget, text) +
                           QStringLiteral(": needs %1, has %2").arg(needed).arg(room);
        for (const QWidget* outer = widget->parentWidget(); outer && outer != window.parentWidget();
             outer = outer->parentWidget()) {
            const QRect place(widget->mapTo(outer, QPoint()), widget->size());
            if (!outer->rect().contains(place)) {
                clipped << described(*widget, text) + QStringLiteral(" sticks out of ") +
                               outer->objectName();
                break;
            }
        }
    }
    return clipped;
}

// Whether `widget` is a field the user types in or picks from (the parts of a compound field,
// such as a spin box's line edit, are not fields of their own).
inline bool isField(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (parent &&
        (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return false;
    if (qobject_cast<const QHeaderView*>(&widget)) return false;  // a table's titles
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget);
}

// What is wrong with the labels and fields of `window` in view: a field no label names as its
// buddy (`unlabelled` lists the fields a window leaves without a label on purpose, each with
// an accessible name of its own), a field a screen reader has no name for, a label showing a
// literal "&".
inline QStringList labelFaults(const QWidget& window, const QStringList& unlabelled = {}) {
    QStringList faults;
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (!label->isVisibleTo(&window)) continue;
        const QString text = label->text();
        const bool mark = QString(text).remove(QStringLiteral("&&")).contains(u'&');
        if (mark && (!label->buddy() || label->textFormat() == Qt::PlainText))
            faults << described(*label, text) + QStringLiteral(" shows its \"&\"");
    }
    for (QWidget* field : window.findChildren<QWidget*>()) {
        if (!field->isVisibleTo(&window) || !isField(*field)) continue;
        const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return label->buddy() == field && label->isVisibleTo(&window);
        });
        if (!labelled && !unlabelled.contains(field->objectName()))
            faults << fieldName(*field) + QStringLiteral(" has no label as buddy");
        // Its own name, or the label a screen reader finds through the buddy.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(field);
        if (field->accessibleName().trimmed().isEmpty() &&
            (!spoken || spoken->relations(QAccessible::Label).isEmpty()))
            faults << fieldName(*field) + QStringLiteral(" has no name a screen reader says");
    }
    return faults;
}

}  // namespace pelikon::test
