#pragma once

#include <chrono>

#include "gateway/core/gateway_client.h"

namespace pelikon::test {

// A client's options with no pause between attempts: a test waits for what each attempt does,
// not for the back-off meant to spare a struggling gateway.
inline GatewayClient::Options withoutPauses() {
    GatewayClient::Options options;
    options.pauseAfterFailure = std::chrono::milliseconds(0);
    return options;
}

}  // namespace pelikon::test
