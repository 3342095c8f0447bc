#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/program_windows.h"
#include "program/demo_profile.h"
#include "program/demo_service.h"

namespace pelikon {

// One demo run: the gateway emulator inside the process, on a free loopback port, the demo
// profile it seeds and the windows' options that point at both. Mail the emulator's service
// writes (registration, recovery) is shown to the user in a notice marked as the demo's, as no
// mail leaves the machine; so is a word of welcome when the demo account's password is new.
// The emulator stops when the run ends.
class DemoRun : public QObject {
    Q_OBJECT
  public:
    struct Options {
        demo::Paths paths = demo::Paths::under();
        bool reset = false;  // remove the demo profile first
        // The keyring service of the demo's password; a self-check keeps its own.
        QString keyringService = QStringLiteral("Pelikon");
    };

    // Removes the profile when asked, then starts the emulator. Raises Error when the profile
    // cannot be removed or the emulator cannot listen.
    explicit DemoRun(Options options);
    ~DemoRun() override;

    // The windows' options for the demo: its book, its settings section and keyring entry, its
    // name, the emulator as the service's web site, and the seeding of the profile.
    ProgramWindows::Options programOptions();

    // Call once the windows run: a profile seeded just now (or whose password had to be made
    // anew) gets a word of welcome that tells the demo account's password, above the main
    // window, where the welcome's suggestion can be tried.
    void started(TForm1& main);

    // An error met while the demo profile was opened, with the way out.
    static QString withWayOut(const QString& text);

    QString address() const { return service_->address(); }
    emulator::GatewayEmulator& service() { return service_->emulator(); }

  private:
    SettingsStore::Options storeOptions() const;
    void greet(TForm1& main, const QString& password);
    void showMail(const QString& to, const QString& subject, const QString& body);

    Options options_;
    std::unique_ptr<demo::Service> service_;
    QString welcomePassword_;  // set when the password is new, until the welcome shows
};

}  // namespace pelikon
