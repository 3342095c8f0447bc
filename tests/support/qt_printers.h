/*
 * Overloads that GoogleTest finds by argument-dependent lookup when it prints a value, which is
 * why they stand in the namespace Qt's types live in.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt strings in GoogleTest's failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    // The separator carries the opening quote: a and b print as {"a", "b"}, an empty list as {}.
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << '(' << point.x() << ", " << point.y() << ')';
}
// Size first, then position: QRect(10, 20, 300, 40) prints as 300x40+10+20, and an x of -5 as +-5.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}
QT_END_NAMESPACE
