#include "gateway/ui/digit_keys.h"

#include <QKeyEvent>

namespace pelikon {

bool isNonDigitKey(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    // A shortcut (Ctrl+V and the like) is a command, not a typed character.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.isPrint() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return true;
    return false;
}

}  // namespace pelikon
