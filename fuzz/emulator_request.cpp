// The emulator's reading of a request: the raw head (request line and headers), the target
// split into its path and query, and the query into parameters. The request line is the
// first line as it came and, when valid, is method, target and version joined by spaces;
// headers come from the lines that follow, names without ":" and values trimmed; the path
// has no run of "/" and no "?"; never more parameters than the query's "&"-separated pieces;
// each value's bytes are the percent-decoded text; and the parameters written out again, every
// byte escaped, read back as the same parameters.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gateway-emulator/wire_text.h"

namespace {

using namespace pelikon::emulator;

std::string escapedBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += '%';
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const wire::RequestHead parsed = wire::parseHead(head);
    std::string_view firstLine = head.substr(0, head.find('\n'));
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.remove_suffix(1);
    FUZZ_CHECK(parsed.requestLine == firstLine);
    if (parsed.valid) {
        FUZZ_CHECK(!parsed.method.empty() && parsed.version.starts_with("HTTP/"));
        FUZZ_CHECK(parsed.method + ' ' + parsed.target + ' ' + parsed.version ==
                   parsed.requestLine);
    }
    const std::size_t lines = std::size_t(std::count(head.begin(), head.end(), '\n')) + 1;
    FUZZ_CHECK(parsed.headers.size() < lines);
    for (const Header& header : parsed.headers) {
        FUZZ_CHECK(header.name.find(':') == std::string::npos);
        FUZZ_CHECK(header.value.find('\n') == std::string::npos);
        FUZZ_CHECK(header.value.empty() ||
                   (!blank(header.value.front()) && !blank(header.value.back())));
    }
    (void)parsed.keepAlive();

    // The target, or the whole input when the head is no request: a query string on its own.
    const std::string_view target = parsed.valid ? std::string_view(parsed.target) : head;
    const wire::RequestTarget split = wire::splitTarget(target);
    FUZZ_CHECK(split.path.find("//") == std::string::npos);
    FUZZ_CHECK(split.path.find('?') == std::string::npos);
    FUZZ_CHECK(split.path.size() <= target.size());
    const std::vector<Param> params = wire::parseQuery(split.query);
    FUZZ_CHECK(params.size() <=
               std::size_t(std::count(split.query.begin(), split.query.end(), '&')) + 1);

    std::string again;
    for (const Param& param : params) {
        FUZZ_CHECK(param.value == wire::fromWindows1251(param.bytes));
        FUZZ_CHECK(param.bytes.size() <= split.query.size());
        if (!again.empty()) again += '&';
        again += escapedBytes(wire::toWindows1251(param.key)) + '=' + escapedBytes(param.bytes);
    }
    const std::vector<Param> reread = wire::parseQuery(again);
    FUZZ_CHECK(reread.size() == params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        FUZZ_CHECK(reread[i].bytes == params[i].bytes);
        FUZZ_CHECK(reread[i].value == params[i].value);
        // A key read back from Windows-1251 is the same key unless it held a character that
        // has no byte there (the text the emulator's decoder gives an undefined byte).
        if (wire::fromWindows1251(wire::toWindows1251(params[i].key)) == params[i].key)
            FUZZ_CHECK(reread[i].key == params[i].key);
    }
    return 0;
}
