// A keyring that never answers: the session bus accepts the connection and stays silent.
#include <QLocalServer>
#include <QTemporaryDir>
#include <memory>

#include "base/password_vault.h"
#include "base/store_error.h"
#include "store_fixture.h"

namespace pelikon::test {
namespace {

class PasswordSilentKeyringTest : public StoreFixture {
  protected:
    PasswordSilentKeyringTest() : StoreFixture(std::chrono::milliseconds(300)) {}

    // Before any keyring job of the process: the bus address is read on first use.
    void SetUp() override {
        ASSERT_TRUE(busDir_.isValid());
        const QString socket = busDir_.filePath("bus");
        ASSERT_TRUE(bus_->listen(socket)) << bus_->errorString().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toUtf8());
    }

    QTemporaryDir busDir_;
    std::unique_ptr<QLocalServer> bus_ = std::make_unique<QLocalServer>();
};

TEST_F(PasswordSilentKeyringTest, WaitIsBoundedAndALateAnswerDoesNoHarm) {
    PasswordVault vault(service_, std::chrono::milliseconds(300));
    EXPECT_EQ(vault.write("Orlund/pelko/pasw", "secret").status, PasswordVault::Status::TimedOut);

    writeFile("[General]\npasw=old-plain-secret\n");
    EXPECT_THROW(store_.WriteString(section_, "pasw", "new-secret"), StoreError);
    EXPECT_FALSE(fileBytes().contains("secret"));

    // The bus goes away: the jobs left waiting now fail and clean up after themselves, and
    // the keyring queue moves on to a new request, which gets a real answer.
    bus_.reset();
    PasswordVault patient(service_, std::chrono::minutes(10));
    EXPECT_EQ(patient.read("Orlund/pelko/pasw").status, PasswordVault::Status::Failed);
}

}  // namespace
}  // namespace pelikon::test
