#pragma once

#include <QByteArray>
#include <QString>

namespace pelikon {

// The gateway speaks Windows-1251; in memory texts are QString.
QByteArray toWindows1251(const QString& text);
QString fromWindows1251(const QByteArray& bytes);

// The first character of `text` that Windows-1251 cannot hold, or a null QChar when all fit.
// (A character outside the Basic Multilingual Plane is reported by its first half.)
QChar firstUnencodable(const QString& text);

}  // namespace pelikon
