#pragma once

#include <QList>
#include <optional>

#include "widgets/text_prompt.h"

namespace pelikon::test {

// Answers every one-line question instead of showing it: in turn from `answers`, a cancel once
// none is left. Records each question. Restores real dialogs when it goes.
class TextAnswers {
  public:
    TextAnswers() {
        previous_ = setTextHandler([this](const TextRequest& request) -> std::optional<QString> {
            requests.append(request);
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        });
    }
    ~TextAnswers() { setTextHandler(std::move(previous_)); }
    TextAnswers(const TextAnswers&) = delete;
    TextAnswers& operator=(const TextAnswers&) = delete;

    QList<TextRequest> requests;
    QList<std::optional<QString>> answers;

  private:
    TextHandler previous_;
};

}  // namespace pelikon::test
