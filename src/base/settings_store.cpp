#include "base/settings_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QVariant>
#include <utility>

#include "base/autostart.h"
#include "base/base_log.h"
#include "base/dead_lock_file.h"
#include "base/password_vault.h"
#include "base/store_error.h"

namespace pelikon {
namespace {

enum class Access { Read, Write };

// Strictly decimal: an optional sign and digits, nothing around them. Blanks, hexadecimal,
// fractions and numbers beyond the int range are not whole numbers here.
std::optional<int> parseInteger(const QString& text) {
    qsizetype digit = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (digit == text.size()) return std::nullopt;
    for (; digit < text.size(); ++digit) {
        if (text[digit] < u'0' || text[digit] > u'9') return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString accessFailure(Access access, const QString& name, const QString& file) {
    return access == Access::Read
               ? QStringLiteral("Не удалось прочитать параметр «%1» из %2").arg(name, file)
               : QStringLiteral("Не удалось записать параметр «%1» в %2").arg(name, file);
}

QString damagedFile(Access access, const QString& name, const QString& file) {
    return access == Access::Read
               ? QStringLiteral("Не удалось прочитать параметр «%1»: файл настроек %2 повреждён")
                     .arg(name, file)
               : QStringLiteral("Не удалось записать параметр «%1»: файл настроек %2 повреждён")
                     .arg(name, file);
}

// QSettings reports a file it cannot parse only when it (re)reads it: while the file stays
// unchanged it serves what it did parse, silently, to every later QSettings of the process.
// So a damaged file is remembered, for the process like QSettings' own cache, by size and time,
// and every operation on it fails until the file changes. Writes are refused too, so that a
// file the user may still mend is not overwritten with part of its content.
class DamagedFiles {
  public:
    // Throws when the section's file cannot be used for the operation.
    void check(const QSettings& settings, Access access, const QString& name) {
        const QString file = settings.fileName();
        switch (settings.status()) {
            case QSettings::AccessError:
                throw StoreError(accessFailure(access, name, file));
            case QSettings::FormatError:
                stamps_.insert(file, stampOf(file));
                throw StoreError(damagedFile(access, name, file));
            case QSettings::NoError:
                break;
        }
        const auto known = stamps_.constFind(file);
        if (known == stamps_.cend()) return;
        const Stamp now = stampOf(file);
        if (now.size == known->size && now.modified == known->modified) {
            throw StoreError(damagedFile(access, name, file));
        }
        stamps_.erase(known);
    }

  private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
    };

    static Stamp stampOf(const QString& file) {
        const QFileInfo info(file);
        return {info.size(), info.lastModified()};
    }

    QHash<QString, Stamp> stamps_;
};

DamagedFiles& damagedFiles() {
    static DamagedFiles files;
    return files;
}

// One QSettings per operation: on opening, QSettings re-reads a file that has changed since it
// last read it, so every operation sees the store as it is now.
class Section : public QSettings {
  public:
    Section(const QString& organization, const QString& section)
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, section) {
        // Only the section itself: no organisation-wide or system-wide values slip in.
        setFallbacksEnabled(false);
    }
};

}  // namespace

SettingsStore::SettingsStore() : SettingsStore(Options{}) {}

SettingsStore::SettingsStore(Options options)
    : options_(std::move(options)),
      vault_(std::make_unique<PasswordVault>(options_.keyringService, options_.keyringTimeout,
                                             options_.readKeyringDirectly)) {}

SettingsStore::~SettingsStore() = default;

const QString& SettingsStore::passwordMarker() {
    // Stands for "the password is in the system keyring". No one types angle brackets and
    // spaces like this as a password; and should someone, it still works: such a password is
    // kept in the keyring like any other.
    static const QString marker = QStringLiteral("<kept in the system keyring>");
    return marker;
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& def) const {
    return readText(section, name).value_or(def);
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int def) const {
    const std::optional<QString> text = readText(section, name);
    if (!text) return def;
    return parseInteger(*text).value_or(def);
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool def) const {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
    writeText(section, name, value);
}

void SettingsStore::WriteInteger(const QString& section, const QString& name, int value) {
    writeText(section, name, QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& name, bool value) {
    writeText(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString SettingsStore::ReadSecret(const QString& section, const QString& name,
                                  const QString& def) const {
    const std::optional<QString> text = readText(section, name);
    // The keyring did not take this value during the run: it is newer than anything stored,
    // and asking a keyring that did not answer would only wait again.
    if (std::optional<QString> kept = secretInMemory(secretKey(section, name))) return *kept;
    if (!text) return def;
    if (*text == passwordMarker()) {
        // A keyring that is absent, silent or without the entry leaves no stored password:
        // the start-up sign-in then asks for one.
        const PasswordVault::Result found = vault_->read(secretKey(section, name));
        return found.ok() ? found.password : QString();
    }
    // Any other text: an older store's plain password, moved into the keyring by the next
    // write.
    return *text;
}

void SettingsStore::WriteSecret(const QString& section, const QString& name, const QString& value) {
    const QString key = secretKey(section, name);
    if (value.isEmpty()) {
        // An empty password is no secret: it is stored as it is. The keyring's entry goes too
        // if the keyring answers; if not, nothing reads it, as the file holds no marker now.
        if (options_.passwordMemory) options_.passwordMemory->forget(key);
        vault_->remove(key);
        writeText(section, name, QString());
        return;
    }

    const PasswordVault::Result stored = vault_->write(key, value);
    if (!stored.ok() && options_.passwordMemory) {
        // For this run only; the file keeps what it held, so a later run finds no password
        // and the profile makes a new one.
        options_.passwordMemory->keep(key, value);
        qCInfo(lcBase) << "keyring: the password is kept in memory for this run";
        return;
    }
    if (!stored.ok()) {
        // What was stored stays as it was: a marker whose keyring entry is still there, or an
        // older plain value. A keyring that is locked or slow for a moment must not cost the
        // user the password kept so far, as every window that stores settings writes it back.
        throw StoreError(
            QStringLiteral(
                "Пароль (параметр «%1») не сохранён: хранилище паролей системы недоступно (%2)")
                .arg(name, stored.reason));
    }
    if (options_.passwordMemory) options_.passwordMemory->forget(key);
    writeText(section, name, passwordMarker());
}

QString SettingsStore::Read(const TextSetting& setting) const {
    return ReadString(options_.section, setting.name, setting.defaultValue());
}

int SettingsStore::Read(const IntegerSetting& setting) const {
    return ReadInteger(options_.section, setting.name, setting.def);
}

bool SettingsStore::Read(const BoolSetting& setting) const {
    return ReadBool(options_.section, setting.name, setting.def);
}

QString SettingsStore::Read(const SecretSetting& setting) const {
    return ReadSecret(options_.section, setting.name, QString());
}

void SettingsStore::Write(const TextSetting& setting, const QString& value) {
    WriteString(options_.section, setting.name, value);
}

void SettingsStore::Write(const IntegerSetting& setting, int value) {
    WriteInteger(options_.section, setting.name, value);
}

void SettingsStore::Write(const BoolSetting& setting, bool value) {
    WriteBool(options_.section, setting.name, value);
}

void SettingsStore::Write(const SecretSetting& setting, const QString& value) {
    WriteSecret(options_.section, setting.name, value);
}

bool SettingsStore::IsAutostartOn() const {
    return Autostart(options_.programPath, options_.autostartDir).isOn();
}

void SettingsStore::SetAutostart(bool on) {
    Autostart(options_.programPath, options_.autostartDir).set(on);
}

std::optional<QString> SettingsStore::readText(const QString& section, const QString& name) const {
    const Section settings(options_.organization, section);
    damagedFiles().check(settings, Access::Read, name);
    if (!settings.contains(name)) return std::nullopt;
    // Only text is a value of ours: the INI reader turns an unquoted "a, b" into a list, and
    // the registry may hold numbers or binary data under the name.
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString) {
        throw StoreError(QStringLiteral("Параметр «%1» в %2 хранится не в виде текста")
                             .arg(name, settings.fileName()));
    }
    return value.toString();
}

void SettingsStore::writeText(const QString& section, const QString& name, const QString& text) {
    Section settings(options_.organization, section);
    damagedFiles().check(settings, Access::Write, name);
    settings.setValue(name, text);
    removeDeadLockFile(settings.fileName() + QStringLiteral(".lock"));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw StoreError(accessFailure(Access::Write, name, settings.fileName()));
    }
}

void SettingsStore::RemoveSection() {
    // The table's one secret, so the section's only keyring entry.
    const QString key = secretKey(options_.section, settings::kPassword.name);
    if (options_.passwordMemory) options_.passwordMemory->forget(key);
    const PasswordVault::Result removed = vault_->remove(key);
    // A profile that makes its password anew loses nothing by an entry a missing keyring may
    // still hold: without the file's marker nothing reads it, and the next write replaces it.
    if (!removed.ok() && removed.status != PasswordVault::Status::NotFound &&
        !options_.passwordMemory) {
        throw StoreError(QStringLiteral("Пароль не удалён из хранилища паролей системы (%1)")
                             .arg(removed.reason));
    }
    // The file goes whole, also when it is damaged and QSettings could not rewrite it.
    const QString file = Section(options_.organization, options_.section).fileName();
    if (QFile::exists(file) && !QFile::remove(file))
        throw StoreError(QStringLiteral("Не удалось удалить файл настроек %1").arg(file));
}

QString SettingsStore::secretKey(const QString& section, const QString& name) const {
    return options_.organization + u'/' + section + u'/' + name;
}

std::optional<QString> SettingsStore::secretInMemory(const QString& key) const {
    if (!options_.passwordMemory) return std::nullopt;
    return options_.passwordMemory->find(key);
}

}  // namespace pelikon
