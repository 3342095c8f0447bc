#include "contacts/ui/digit_filter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <optional>

namespace pelikon {
namespace {

constexpr char16_t kBackspace = 8;

// The character a key press types into a field, if any: its text, with Ctrl and a letter
// giving the control character of that letter as a terminal would (Ctrl+V is 22) whatever
// text the platform attaches to it.
std::optional<QChar> typedCharacter(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return std::nullopt;  // the dialog's keys: they move focus, accept or cancel
        case Qt::Key_Backspace:
            return QChar(kBackspace);
        default:
            break;
    }
    const Qt::KeyboardModifiers mods = key.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key.key() >= Qt::Key_A &&
        key.key() <= Qt::Key_Z)
        return QChar(char16_t(key.key() - Qt::Key_A + 1));
    if (key.text().isEmpty()) return std::nullopt;
    // Some platforms attach a control character to keys that type nothing (Delete gives 127).
    const QChar c = key.text().front();
    if (c.category() == QChar::Other_Control) return std::nullopt;
    return c;
}

bool passes(QChar c) {
    return (c >= u'0' && c <= u'9') || c == QChar(kBackspace);
}

}  // namespace

DigitFilter::DigitFilter(QLineEdit& field) : QObject(&field) {
    field.installEventFilter(this);
    field.setInputMethodHints(field.inputMethodHints() | Qt::ImhDigitsOnly);
}

bool DigitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto typed = typedCharacter(*static_cast<QKeyEvent*>(event));
        if (typed && !passes(*typed)) {
            // Taking the override keeps the combination from any shortcut; its key press is
            // then dropped here.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelikon
