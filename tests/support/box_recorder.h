#pragma once

#include <QList>
#include <QStringList>

#include "widgets/message_box.h"

namespace pelikon::test {

// Records every message box instead of showing it, answering each question with `answer` and
// the rest with OK. Restores real boxes when it goes.
class BoxRecorder {
  public:
    BoxRecorder() {
        previous_ = setBoxHandler([this](const BoxRequest& request) {
            boxes.append(request);
            if (request.buttons != BoxButtons::Ok) return answer;
            return BoxAnswer::Ok;
        });
    }
    ~BoxRecorder() { setBoxHandler(std::move(previous_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The texts of the boxes shown, in order.
    QStringList texts() const {
        QStringList result;
        for (const BoxRequest& box : boxes) result << box.text;
        return result;
    }

    QList<BoxRequest> boxes;
    BoxAnswer answer = BoxAnswer::Yes;

  private:
    BoxHandler previous_;
};

}  // namespace pelikon::test
