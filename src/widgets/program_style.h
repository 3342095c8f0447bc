#pragma once

#include <QProxyStyle>

namespace pelikon {

// The style Qt would give the application (the desktop's, or the one named with -style), with
// one difference no one sees: a tool bar's overflow button asks it for its picture only when the
// button is first drawn. Qt's own styles give that picture by file name, and an icon made from a
// file name loads every image-format plugin to learn the file's format, on the way to the first
// window and for a button that shows only when a tool bar runs out of room.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT

  public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

}  // namespace pelikon
