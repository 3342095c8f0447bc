// The emulator in the process: for everything that links pelikon_gateway_emulator.
#include "emulator_service.h"

namespace pelikon::emulator {

std::unique_ptr<Service> openService(Config config, std::string&) {
    return makeService(std::move(config));
}

}  // namespace pelikon::emulator
