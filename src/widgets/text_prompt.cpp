#include "widgets/text_prompt.h"

#include <QInputDialog>
#include <QLineEdit>
#include <utility>

namespace pelikon {
namespace {

TextHandler& installed() {
    static TextHandler handler;
    return handler;
}

}  // namespace

std::optional<QString> askText(const TextRequest& request) {
    if (installed()) return installed()(request);
    QInputDialog dialog(request.parent);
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
