#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace pelikon {

// Every one-line question of the program ("Имя шаблона:") goes through here, so tests can
// answer it instead of blocking on a modal QInputDialog.
struct TextRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString label;
    QString text;       // offered in the field, selected
    int maxLength = 0;  // 0: no limit
    // Why an entered text cannot be taken (empty when it can): the user is told in a warning
    // and the question stays open with the text as entered.
    std::function<QString(const QString&)> check = {};
};

// The text as entered (untrimmed), none when the user cancelled. An installed handler is asked
// again, with the text it gave, after each text the check refused.
using TextHandler = std::function<std::optional<QString>(const TextRequest&)>;

std::optional<QString> askText(const TextRequest& request);

// Installs a handler in place of real dialogs; an empty handler restores them. Returns the
// handler that was installed before.
TextHandler setTextHandler(TextHandler handler);

}  // namespace pelikon
