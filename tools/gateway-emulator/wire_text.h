// How the gateway reads the wire: raw request heads, percent-encoded Windows-1251 query values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator::wire {

// "%XX" becomes its byte; a "%" without two hex digits and "+" stay as they are.
std::string percentDecode(std::string_view text);
std::string fromWindows1251(std::string_view bytes);  // to UTF-8
std::string toWindows1251(std::string_view utf8);     // unmappable characters become "?"

// Splits on "&", then on the first "="; empty pieces are skipped.
std::vector<Param> parseQuery(std::string_view query);

// A request target as the emulator serves it: the path before the first "?", runs of "/" as one
// (a gateway address ending in "/" asks for "//shlus/shlus.asp"), and the query after it.
struct RequestTarget {
    std::string path;
    std::string query;  // empty without "?"
};
RequestTarget splitTarget(std::string_view target);

struct RequestHead {
    std::string requestLine;
    std::string method;
    std::string target;
    std::string version;
    std::vector<Header> headers;
    bool valid = false;  // a request line with a method, a target and an HTTP version

    std::string header(std::string_view name) const;  // first match, case-insensitive
    bool keepAlive() const;  // what the client asked for, by version and Connection
};

// `head` runs up to and including the blank line; lines may end in CR LF or LF.
RequestHead parseHead(std::string_view head);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pelikon::emulator::wire
