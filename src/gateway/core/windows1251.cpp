#include "gateway/core/windows1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace pelikon {
namespace {
constexpr char kEncoding[] = "windows-1251";
}

// Opening a converter is far dearer than converting a short text, so each thread keeps one;
// stateless, every call stands alone.
QByteArray toWindows1251(const QString& text) {
    thread_local QStringEncoder encoder(kEncoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromWindows1251(const QByteArray& bytes) {
    thread_local QStringDecoder decoder(kEncoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QChar firstUnencodable(const QString& text) {
    // The converter substitutes what it cannot map instead of failing, so a character fits
    // exactly when it survives the round trip.
    if (fromWindows1251(toWindows1251(text)) == text) return {};
    for (const QChar c : text) {
        const QString one(c);
        if (c.isSurrogate() || fromWindows1251(toWindows1251(one)) != one) return c;
    }
    return {};
}

}  // namespace pelikon
