#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pelikon {

// Windows-1251: the gateway's encoding, and that of many a Russian contact file. In memory
// texts are QString.

// What byte 0x98, the one Windows-1251 leaves unassigned, reads as.
enum class Unassigned1251 {
    // U+0098, as ICU reads it: every byte has a character that encodes back to the same byte,
    // so a gateway reply loses nothing.
    Control,
    // U+FFFD, as the import reads every byte its encoding cannot read: an invisible control
    // character would otherwise pass into a contact's name and on to the gateway.
    Replacement,
};

// A character Windows-1251 cannot hold becomes the substitute 0x1A (one for a character beyond
// the Basic Multilingual Plane).
QByteArray toWindows1251(const QString& text);
QString fromWindows1251(QByteArrayView bytes, Unassigned1251 unassigned = Unassigned1251::Control);

// The first character of `text` that Windows-1251 cannot hold, or a null QChar when all fit.
// (A character outside the Basic Multilingual Plane is reported by its first half.)
QChar firstUnencodable(const QString& text);

}  // namespace pelikon
