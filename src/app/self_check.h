#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "widgets/message_box.h"

namespace pelikon {

class DemoRun;
class ProgramWindows;

// The demo's check of the whole road with no window on screen: the ordinary start-up sign-in
// against the emulator, a message to the demo group through the send window, the message in
// the history and at the service. Ends the program's event loop with 0 when every step worked,
// or with 1 and the reason on stderr. Boxes are answered, not shown; any error or warning box
// fails the check.
class SelfCheck : public QObject {
    Q_OBJECT
  public:
    SelfCheck(ProgramWindows& windows, DemoRun& demo);
    ~SelfCheck() override;

    // Call once the windows have started.
    void start();

  private:
    void poll();
    void send();
    QString findInHistory(const QString& text) const;
    void finish(int status, const QString& text);

    ProgramWindows& windows_;
    DemoRun& demo_;
    BoxHandler previousBoxes_;
    QStringList boxes_;     // "caption: text" of every box, in order
    QStringList problems_;  // the error and warning boxes among them
    QTimer poll_;
    QElapsedTimer waited_;
    bool done_ = false;
};

}  // namespace pelikon
