#pragma once

#include <QObject>

class QLineEdit;

namespace pelikon {

// Keeps typed characters other than the digits "0" to "9" and backspace out of a field. Only
// what is typed is filtered: the clipboard key combinations type control characters and are
// discarded with them, while text pasted through the field's context menu or set by the program
// goes in as it is. Keys that type nothing (arrows, Delete, Home, ...) and the dialog keys
// (Tab, Enter, Esc) keep their usual work.
class DigitFilter : public QObject {
    Q_OBJECT
  public:
    // Installs itself on `field`, which owns it.
    explicit DigitFilter(QLineEdit& field);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace pelikon
