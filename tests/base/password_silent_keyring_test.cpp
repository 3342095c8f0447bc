// A keyring that never answers: the session bus accepts the connection and stays silent.
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "base/password_vault.h"
#include "base/store_error.h"
#include "store_fixture.h"

namespace pelikon::test {
namespace {

// The test session's own bus, as found before this process points its bus elsewhere.
QByteArray sessionBusAddress() {
    static const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return address;
}

class PasswordSilentKeyringTest : public StoreFixture {
  protected:
    PasswordSilentKeyringTest() : StoreFixture(std::chrono::milliseconds(300)) {}

    // Before any keyring job of the process: the bus address is read on first use.
    void SetUp() override {
        sessionBusAddress();
        ASSERT_TRUE(busDir_.isValid());
        const QString socket = busDir_.filePath("bus");
        ASSERT_TRUE(bus_->listen(socket)) << bus_->errorString().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toUtf8());
    }

    // The probe may have left an entry in the test session's keyring.
    void TearDown() override { probe({QStringLiteral("write"), QString()}); }

    // Runs the store probe, a process of its own on the test session's working keyring, over
    // this test's settings folder and keyring service. Its output, or nothing when it failed.
    std::optional<QString> probe(const QStringList& command) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QString::fromUtf8(sessionBusAddress()));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PELIKON_STORE_PROBE),
                      QStringList{settings_.path(), service_} + command);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            ADD_FAILURE() << "store probe " << command.join(u' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir busDir_;
    std::unique_ptr<QLocalServer> bus_ = std::make_unique<QLocalServer>();
};

TEST_F(PasswordSilentKeyringTest, WaitIsBoundedAndALateAnswerDoesNoHarm) {
    PasswordVault vault(service_, std::chrono::milliseconds(300));
    EXPECT_EQ(vault.write("Orlund/pelko/pasw", "secret").status, PasswordVault::Status::TimedOut);
    EXPECT_THROW(store_.WriteSecret(section_, "pasw", "new-secret"), StoreError);

    // The bus goes away: the jobs left waiting now fail and clean up after themselves, and
    // the keyring queue moves on to a new request, which gets a real answer.
    bus_.reset();
    PasswordVault patient(service_, std::chrono::minutes(10));
    EXPECT_EQ(patient.read("Orlund/pelko/pasw").status, PasswordVault::Status::Failed);
}

// A password write the keyring does not take, for instance the settings dialog's OK while the
// keyring is locked, changes nothing that was stored: the next start still reads the password
// stored before. A "live" entry needs a keyring that works, and this process's keyring is the
// silent one for good (the session bus is connected once per process): so the entry is made,
// and the next start is played, by the store probe, another process on the test session's
// keyring that shares this test's settings folder and keyring service.
TEST_F(PasswordSilentKeyringTest, AFailedWriteKeepsWhatWasStored) {
    struct Case {
        const char* before;
        QByteArray file;         // the settings file as written by hand, if not by the probe
        QString probeWrites;     // a password stored through the working keyring first
        QVariant storedPasw;     // `pasw` in the file before and after the failed write
        QString nextStartReads;  // the password a later start finds
    };
    const Case cases[] = {
        {"marker with a live keyring entry",
         {},
         QStringLiteral("old-Пароль"),
         SettingsStore::passwordMarker(),
         QStringLiteral("old-Пароль")},
        {"an older plain value",
         "[General]\nlogin=user@example.org\npasw=old-plain\n",
         {},
         QStringLiteral("old-plain"),
         QStringLiteral("old-plain")},
        {"nothing", "[General]\nlogin=user@example.org\n", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        QFile::remove(file());
        if (!c.probeWrites.isEmpty()) {
            ASSERT_TRUE(probe({QStringLiteral("write"), c.probeWrites}).has_value());
        } else {
            writeFile(c.file);
        }
        ASSERT_EQ(rawValue("pasw"), c.storedPasw);
        const QByteArray before = fileBytes();

        EXPECT_THROW(store_.WriteSecret(section_, "pasw", "new-secret"), StoreError);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(probe({QStringLiteral("read")}), std::optional(c.nextStartReads));
    }
}

}  // namespace
}  // namespace pelikon::test
