#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

namespace pelikon::test {

// A private settings location for one test: QSettings' native user scope points into a
// temporary folder for as long as the object lives.
class TempSettings {
  public:
    TempSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    const QString path() const { return dir_.path(); }
    // The INI file that holds the section "pelko" of organisation "Orlund".
    QString file() const { return dir_.filePath(QStringLiteral("Orlund/pelko.conf")); }

  private:
    QTemporaryDir dir_;
};

// A keyring service no other test uses, so runs never meet each other's passwords.
inline QString uniqueKeyringService() {
    return QStringLiteral("pelikon-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace pelikon::test
