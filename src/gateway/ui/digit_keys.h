#pragma once

class QEvent;

namespace pelikon {

// For a field that takes digits only from the keyboard: true when `event` is a key typed into
// it that must be discarded, a printable character other than "0" to "9". Backspace, editing
// keys and shortcuts pass; pasted text is not a key and is checked where the field is read.
bool isNonDigitKey(const QEvent& event);

}  // namespace pelikon
