/*
 * Asks for one line of text through the installed handler or, without one, through an input
 * dialog. Both ways run the request's check on an accepted text and warn until it passes or the
 * user cancels; the handler's way does so in a loop, the dialog's by refusing to close.
 */
#include "widgets/text_prompt.h"

#include <QInputDialog>
#include <QLineEdit>
#include <utility>

#include "widgets/message_box.h"

namespace pelikon {
namespace {

TextHandler& installed() {
    static TextHandler handler;
    return handler;
}

// The input dialog that stays open while its check refuses the text.
class CheckedInputDialog : public QInputDialog {
  public:
    CheckedInputDialog(QWidget* parent, std::function<QString(const QString&)> check)
        : QInputDialog(parent), check_(std::move(check)) {}

    // OK and Cancel both end here, so returning early keeps the dialog open with its text. A
    // cancel skips the check.
    void done(int result) override {
        if (result == QDialog::Accepted && check_) {
            if (const QString problem = check_(textValue()); !problem.isEmpty()) {
                showWarning(this, problem);
                return;
            }
        }
        QInputDialog::done(result);
    }

  private:
    std::function<QString(const QString&)> check_;
};

}  // namespace

std::optional<QString> askText(const TextRequest& request) {
    if (installed()) {
        // A copy, since the refused text is offered again in it while the caller's request stays
        // unchanged.
        TextRequest again = request;
        while (true) {
            std::optional<QString> answer = installed()(again);
            // maxLength is not applied here: a handler's answer is held to the check alone.
            if (!answer || !request.check) return answer;
            const QString problem = request.check(*answer);
            if (problem.isEmpty()) return answer;
            showWarning(request.parent, problem);
            again.text = *answer;
        }
    }
    CheckedInputDialog dialog(request.parent, request.check);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.label);
    dialog.setTextValue(request.text);
    if (request.maxLength > 0) {
        // The dialog makes its field on the first text set above.
        if (auto* field = dialog.findChild<QLineEdit*>()) field->setMaxLength(request.maxLength);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

TextHandler setTextHandler(TextHandler handler) {
    return std::exchange(installed(), std::move(handler));
}

}  // namespace pelikon
