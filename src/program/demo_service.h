#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "program/demo_profile.h"
#include "program/program_core.h"

namespace pelikon::demo {

// The demo's gateway for one run: the emulator inside the process, on a free loopback port,
// serving the demo profile's accounts. It stops when this object goes.
class Service {
  public:
    // Makes the profile's folder and starts the emulator; `onMail` hears the mail its service
    // would write (on the service's thread). Raises Error when either fails.
    explicit Service(const Paths& paths, std::function<void(const emulator::Mail&)> onMail = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    QString address() const;
    emulator::GatewayEmulator& emulator() { return *emulator_; }

    // The core's options for the demo: its book and settings section (`store`, from
    // storeOptions()), the service as the web site, and the seeding of the profile, whose
    // outcome `prepared` hears.
    ProgramCore::Options coreOptions(SettingsStore::Options store,
                                     std::function<void(const Prepared&)> prepared = {});

  private:
    Paths paths_;
    std::unique_ptr<emulator::GatewayEmulator> emulator_;
};

}  // namespace pelikon::demo
