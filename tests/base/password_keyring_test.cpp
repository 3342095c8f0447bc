// The password against the keyring of the test session (scripts/with-test-session.sh).
#include <QProcess>

#include "base/error.h"
#include "base/password_vault.h"
#include "base/secret_service.h"
#include "store_fixture.h"

namespace pelikon::test {
namespace {

class PasswordKeyringTest : public StoreFixture {
  protected:
    void TearDown() override {
        for (const QString& section : {section_, kOtherSection}) vault_.remove(keyOf(section));
    }

    QString keyOf(const QString& section) const {
        return QStringLiteral("Orlund/") + section + QStringLiteral("/pasw");
    }

    const QString kOtherSection = QStringLiteral("other");
    // Looks into the keyring directly, past the settings file.
    PasswordVault vault_{service_, std::chrono::seconds(10)};
};

TEST_F(PasswordKeyringTest, PasswordLivesInTheKeyringAndTheFileHoldsOnlyTheMarker) {
    const QString passwords[] = {QStringLiteral("s3cret-Пароль"), QStringLiteral("second one")};
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        store_.WriteSecret(section_, "pasw", password);
        EXPECT_EQ(store_.ReadSecret(section_, "pasw", ""), password);
        EXPECT_EQ(rawValue("pasw"), QVariant(SettingsStore::passwordMarker()));
        EXPECT_FALSE(fileBytes().contains(password.toUtf8()));
        const PasswordVault::Result kept = vault_.read(keyOf(section_));
        EXPECT_TRUE(kept.ok()) << kept.reason.toStdString();
        EXPECT_EQ(kept.password, password);
    }
}

TEST_F(PasswordKeyringTest, PasswordIsProtectedInAnySection) {
    store_.WriteSecret(kOtherSection, "pasw", "elsewhere-secret");
    EXPECT_EQ(store_.ReadSecret(kOtherSection, "pasw", ""), "elsewhere-secret");
    QFile other(QDir(settings_.path()).filePath("Orlund/other.conf"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_FALSE(other.readAll().contains("elsewhere-secret"));
    EXPECT_EQ(vault_.read(keyOf(kOtherSection)).password, "elsewhere-secret");
}

TEST_F(PasswordKeyringTest, OldPlainPasswordReadsAsItselfAndMovesIntoTheKeyringOnWrite) {
    writeFile("[General]\nlogin=user@example.org\npasw=old-plain-secret\n");
    const QString old = store_.ReadSecret(section_, "pasw", "");
    EXPECT_EQ(old, "old-plain-secret");

    // What the settings dialog does on OK: it writes back the password it shows.
    store_.WriteSecret(section_, "pasw", old);
    EXPECT_FALSE(fileBytes().contains("old-plain-secret"));
    EXPECT_EQ(rawValue("pasw"), QVariant(SettingsStore::passwordMarker()));
    EXPECT_EQ(vault_.read(keyOf(section_)).password, "old-plain-secret");
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", ""), "old-plain-secret");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "user@example.org");
}

TEST_F(PasswordKeyringTest, EmptyPasswordIsStoredEmptyAndLeavesNoKeyringEntry) {
    store_.WriteSecret(section_, "pasw", "to-be-cleared");
    store_.WriteSecret(section_, "pasw", "");
    EXPECT_EQ(rawValue("pasw"), QVariant(QString()));
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", "default"), "");
    EXPECT_EQ(vault_.read(keyOf(section_)).status, PasswordVault::Status::NotFound);
}

TEST_F(PasswordKeyringTest, MarkerWithoutAKeyringEntryReadsAsNoPassword) {
    writeFile("[General]\npasw=" + SettingsStore::passwordMarker().toUtf8() + "\n");
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", "default"), "");
}

// The program reads the password from the Secret Service over Qt's own D-Bus connection, as
// QtKeychain stored it, and so keeps libsecret with GLib's GIO out of the process; anything
// but an unlocked entry stored as text is left to QtKeychain.
TEST_F(PasswordKeyringTest, TheProgramReadsWhatQtKeychainStoredWithoutLibsecret) {
    const QString password = QStringLiteral("s3cret-Пароль \"; ok");
    store_.WriteSecret(section_, "pasw", password);

    const SecretServiceAnswer direct =
        readFromSecretService(service_, keyOf(section_), std::chrono::seconds(10));
    EXPECT_EQ(direct.kind, SecretServiceAnswer::Kind::Found);
    EXPECT_EQ(direct.password, password);

    // A later start, as the program reads: a process of its own.
    QProcess probe;
    probe.start(QStringLiteral(PELIKON_STORE_PROBE),
                {settings_.path(), service_, QStringLiteral("read-direct")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()),
              password + QStringLiteral("\nlibsecret not loaded"));
}

TEST_F(PasswordKeyringTest, ADirectReadLeavesEverythingButAPlainEntryToQtKeychain) {
    store_.WriteSecret(section_, "pasw", "stored");
    const auto answerFor = [&](const QString& key) {
        return readFromSecretService(service_, key, std::chrono::seconds(10)).kind;
    };
    EXPECT_EQ(answerFor(keyOf(kOtherSection)), SecretServiceAnswer::Kind::Unknown);
    // Where QtKeychain keeps passwords in KWallet, the Secret Service is not its store.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(answerFor(keyOf(section_)), SecretServiceAnswer::Kind::Unknown);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    EXPECT_EQ(answerFor(keyOf(section_)), SecretServiceAnswer::Kind::Found);

    // Through the vault, a missing entry is still QtKeychain's "not found".
    const PasswordVault direct(service_, std::chrono::seconds(10), true);
    EXPECT_EQ(direct.read(keyOf(kOtherSection)).status, PasswordVault::Status::NotFound);
    EXPECT_EQ(direct.read(keyOf(section_)).password, "stored");
}

}  // namespace
}  // namespace pelikon::test
