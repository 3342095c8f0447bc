// The service's web site, as far as the client links to it: the program page and the shop page.
// The emulator answers them with a short page saying what the real site would offer there, so a
// demo can follow every link without leaving the machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator {

inline constexpr std::string_view kSitePagePath = "/page.asp";

// The page (UTF-8 HTML) for a request to kSitePagePath with these parameters; nothing for a page
// the site does not have. Every value taken from the query is escaped.
std::optional<std::string> sitePage(const std::vector<Param>& params);

// Text made safe to stand in HTML content and attribute values.
std::string escapeHtml(std::string_view text);

}  // namespace pelikon::emulator
