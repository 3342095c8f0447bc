#pragma once

#include <QRect>
#include <QWidget>

class QToolButton;

namespace pelikon {

// A row of flat text buttons in a designed window's free corner (a header's top right). Its
// layout sizes it, and it keeps to the right edge of `room`, growing to the left as buttons
// come, so one more button is one addTool(). Where the row would reach past the room's left
// edge (a wider stand-in font, one button too many) its type steps down, to 8 pixels at the
// least; it never grows back.
class ToolRow : public QWidget {
    Q_OBJECT
  public:
    ToolRow(QWidget& parent, const QRect& room);

    // A text-only, auto-raised button at the right end of the row.
    QToolButton* addTool(const char* name, const QString& text);

  protected:
    bool event(QEvent* event) override;

  private:
    void fit();

    QRect room_;
};

}  // namespace pelikon
