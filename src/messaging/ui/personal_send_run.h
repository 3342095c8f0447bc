#pragma once

#include <QString>
#include <functional>

#include "base/program_objects.h"
#include "messaging/core/personal_message.h"

class QLabel;
class QPushButton;
class QWidget;

namespace pelikon {

// A text with name placeholders, sent from the send dialog: checked, planned, confirmed, then
// sent one request per recipient with a progress window whose "Отмена" stops it between two
// requests. Each request is marked on its way before it leaves and recorded with its history
// row once accepted.
class PersonalSendRun {
  public:
    // The dialog's parts the run shows itself in.
    struct View {
        QWidget* window = nullptr;          // where the questions and the outcome are shown
        QPushButton* button = nullptr;      // the send button, off while the run lasts
        QLabel* progress = nullptr;         // the status bar's progress panel
        bool* sending = nullptr;            // set while the run lasts
        std::function<void()> signInAgain;  // the balance after the run
    };

    PersonalSendRun(const ProgramObjects& objects, View view);

    // True when every recipient's message went; false when the run did not start (a problem,
    // too little money, the user said no) or stopped part way, each told to the user.
    bool run(const PersonalTextCheck& check, const SendOrder& order);

  private:
    bool runPlan(const SendOrder& order, const PersonalPlan& plan);

    ProgramObjects objects_;
    View view_;
};

}  // namespace pelikon
