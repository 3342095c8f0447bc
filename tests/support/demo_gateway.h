#pragma once

#include <string>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::test {

// The emulator's demo gateway (demo@pelikon.example / demo / 100 messages, three senders),
// keeping the mail it would send off the test output.
inline emulator::Config quietDemo() {
    auto config = emulator::Config::demo();
    config.printMail = false;
    return config;
}

// The numbers ("tel") of each send request `gateway` received, in order.
inline std::vector<std::string> sentNumbers(const emulator::GatewayEmulator& gateway) {
    std::vector<std::string> numbers;
    for (const auto& request : gateway.requests())
        if (request.param("msg")) numbers.push_back(request.param("tel").value_or(""));
    return numbers;
}

}  // namespace pelikon::test
