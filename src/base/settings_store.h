#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "base/settings_table.h"
#include "base/store_error.h"

namespace pelikon {

class PasswordMemory;
class PasswordVault;

// The program's per-user settings: one section ("pelko", the demo's "pelko-demo") under the
// organisation "Orlund", every value kept as text (integers in decimal, Booleans "1"/"0").
// Reads go to the store each time and writes are stored at once; nothing is cached here. The
// password `pasw` never reaches the settings file: it lives in the system keyring and the file
// holds a marker.
class SettingsStore {
  public:
    struct Options {
        QString organization = QStringLiteral("Orlund");
        // The section the settings table's entries live in; one settings file each.
        QString section = settings::kSection;
        // Program started by the autostart entry; empty means this executable.
        QString programPath;
        // Folder of the XDG autostart entry; empty means <XDG config>/autostart.
        QString autostartDir;
        // Keyring service under which the password is kept.
        QString keyringService = QStringLiteral("Pelikon");
        // A keyring that does not answer within this time counts as absent.
        std::chrono::milliseconds keyringTimeout{5000};
        // Read the password from the Secret Service directly where it answers plainly, without
        // loading libsecret (PasswordVault). Off by default: Qt's first use of the session bus
        // waits for the bus without a limit of ours, and a process without windows may be the
        // first to use it; the program's windows have connected to the bus by then.
        bool readKeyringDirectly = false;
        // Set only for a profile whose password the program makes anew when it is gone (the
        // demo's): a password the keyring does not take is kept here for the run instead of
        // being refused, and a keyring that cannot remove the entry does not stop a removal of
        // the section. Empty: such a password is not stored and the write raises StoreError.
        std::shared_ptr<PasswordMemory> passwordMemory;
    };

    SettingsStore();
    explicit SettingsStore(Options options);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Missing values give the default. A value the store cannot read as text raises StoreError.
    QString ReadString(const QString& section, const QString& name, const QString& def) const;
    // A missing value, or one that is not a whole number in the int range, gives the default.
    int ReadInteger(const QString& section, const QString& name, int def) const;
    // Read as an integer with default 1/0; any non-zero number is true.
    bool ReadBool(const QString& section, const QString& name, bool def) const;

    // Each write is stored at once; a failure raises StoreError naming the key or value.
    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);

    // A secret: kept in the keyring under organisation/section/name, the file holding the
    // marker. A marker whose entry the keyring does not give reads as empty; any other text in
    // the file (an older store's plain value) reads as itself and moves into the keyring with
    // the next write. An empty value is no secret and is stored as it is. A value the keyring
    // does not take leaves what was stored (marker or older plain value) and raises
    // StoreError; with Options::passwordMemory it is kept there and read back for the rest of
    // the run instead.
    QString ReadSecret(const QString& section, const QString& name, const QString& def) const;
    void WriteSecret(const QString& section, const QString& name, const QString& value);

    // The same for one entry of the settings table, in the store's section (Options::section).
    QString Read(const TextSetting& setting) const;
    int Read(const IntegerSetting& setting) const;
    bool Read(const BoolSetting& setting) const;
    QString Read(const SecretSetting& setting) const;
    void Write(const TextSetting& setting, const QString& value);
    void Write(const IntegerSetting& setting, int value);
    void Write(const BoolSetting& setting, bool value);
    void Write(const SecretSetting& setting, const QString& value);

    // Removes the store's section: its settings file and its password's keyring entry. Raises
    // StoreError when either stays.
    void RemoveSection();

    bool IsAutostartOn() const;
    void SetAutostart(bool on);

    // The text kept in the settings file in place of a password that lives in the keyring.
    static const QString& passwordMarker();

  private:
    // The value's text; nothing when it is missing. Raises StoreError for a value that is not
    // text or a settings file that cannot be read.
    std::optional<QString> readText(const QString& section, const QString& name) const;
    void writeText(const QString& section, const QString& name, const QString& text);
    QString secretKey(const QString& section, const QString& name) const;
    std::optional<QString> secretInMemory(const QString& key) const;

    Options options_;
    std::unique_ptr<PasswordVault> vault_;
};

}  // namespace pelikon
