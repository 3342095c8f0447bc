// No keyring at all: the session bus address leads nowhere.
#include <gmock/gmock.h>

#include <QTemporaryDir>

#include "base/password_vault.h"
#include "base/store_error.h"
#include "store_fixture.h"

namespace pelikon::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

class PasswordNoKeyringTest : public StoreFixture {
  protected:
    // Before any keyring job of the process: the bus address is read on first use, and the
    // connection made then serves the whole process.
    void SetUp() override {
        ASSERT_TRUE(busDir_.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busDir_.filePath("no-bus").toUtf8());
    }

    QTemporaryDir busDir_;
};

TEST_F(PasswordNoKeyringTest, KeyringFailsAtOnceRatherThanTimingOut) {
    // A limit far beyond the test's own: only the keyring's answer can end the wait.
    PasswordVault vault(service_, std::chrono::minutes(10));
    const PasswordVault::Result written = vault.write("Orlund/pelko/pasw", "secret");
    EXPECT_EQ(written.status, PasswordVault::Status::Failed);
    EXPECT_FALSE(written.reason.isEmpty());
    EXPECT_EQ(vault.read("Orlund/pelko/pasw").status, PasswordVault::Status::Failed);
}

TEST_F(PasswordNoKeyringTest, PasswordIsNotStoredAndTheUserIsToldWhy) {
    writeFile("[General]\nlogin=user@example.org\n");
    EXPECT_THAT(
        [&] { store_.WriteSecret(section_, "pasw", "new-secret"); },
        ThrowsMessage<StoreError>(AllOf(StartsWith("Пароль"), HasSubstr("«pasw»"),
                                        HasSubstr("хранилище паролей системы недоступно"))));
    EXPECT_FALSE(fileBytes().contains("secret"));
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", "none"), "none");

    // Everything else is stored as usual, and so is an empty password (no secret to keep).
    store_.WriteString(section_, "login", "other@example.org");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "other@example.org");
    store_.WriteSecret(section_, "pasw", "");
    EXPECT_EQ(rawValue("pasw"), QVariant(QString()));
}

TEST_F(PasswordNoKeyringTest, MarkerReadsAsNoPassword) {
    writeFile("[General]\npasw=" + SettingsStore::passwordMarker().toUtf8() + "\n");
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", "default"), "");
}

}  // namespace
}  // namespace pelikon::test
