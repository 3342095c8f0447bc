// The admin path: requests under /__admin/ that queue faults and change the gateway's settings
// while it runs. Never recorded and never faulted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "faults.h"
#include "gateway_rules.h"

namespace pelikon::emulator {

inline constexpr std::string_view kAdminPath = "/__admin/";

// Applies the admin request for `path` (below kAdminPath, slashes collapsed). Returns why it
// cannot be applied, or an empty text when it was.
std::string applyAdmin(std::string_view path, const std::vector<Param>& params, GatewayState& state,
                       FaultQueue& faults);

}  // namespace pelikon::emulator
