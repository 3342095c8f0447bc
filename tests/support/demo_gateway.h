#pragma once

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::test {

// The emulator's demo gateway (demo@pelikon.example / demo / 100 messages, three senders),
// keeping the mail it would send off the test output.
inline emulator::Config quietDemo() {
    auto config = emulator::Config::demo();
    config.printMail = false;
    return config;
}

}  // namespace pelikon::test
