#pragma once

#include <QIcon>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <utility>

namespace pelikon {

// Controls at fixed places, for the small windows of fixed size whose layout is given in
// pixels: each control gets its name and its geometry.
template <typename Control, typename... Args>
Control* placed(QWidget* parent, const char* name, const QRect& geometry, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// A label at its place, as wide as its text.
inline QLabel* placedLabel(QWidget* parent, const char* name, const QString& text,
                           const QPoint& at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

// A 32 x 32 picture at its place.
inline QLabel* placedPicture(QWidget* parent, const char* name, const QIcon& icon,
                             const QPoint& at) {
    auto* picture = placed<QLabel>(parent, name, QRect(at, QSize(32, 32)));
    picture->setPixmap(icon.pixmap(32, 32));
    return picture;
}

}  // namespace pelikon
