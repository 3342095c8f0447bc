/*
 * Turns the raw text of an HTTP request into parts the emulator can use, and converts between
 * Windows-1251 and UTF-8. A head goes through parseHead, whose target splitTarget divides into
 * path and query; parseQuery then cuts the query into parameters. The functions keep no state
 * between calls and report bad input through their results: `valid` stays false for a malformed
 * request line, and a broken percent escape is left as text.
 */
#include "wire_text.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cctype>

namespace pelikon::emulator::wire {
namespace {

// Returns -1 for a character that is not a hex digit, which percentDecode checks before it
// combines two of them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form of std::equal also compares lengths, so "close" does not match
    // "closed". The casts are needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string percentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes "A", while "100%" and "%4" stay as
        // they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// Each byte is one character in Windows-1251 but may take several bytes in UTF-8: the byte CF
// becomes "П", two bytes long.
std::string fromWindows1251(std::string_view bytes) {
    QStringDecoder decoder("windows-1251");
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return text.toStdString();
}

std::string toWindows1251(std::string_view utf8) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return bytes.toStdString();
}

// Splits before decoding, so an encoded "%26" or "%3D" ends up inside a value instead of dividing
// it. Repeated keys are kept as separate entries in their order.
std::vector<Param> parseQuery(std::string_view query) {
    std::vector<Param> params;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        Param param;
        param.key = fromWindows1251(percentDecode(piece.substr(0, eq)));
        // `bytes` keeps the decoded value in the sender's encoding and `value` holds the same text
        // in UTF-8. A piece without "=" leaves both empty.
        if (eq != std::string_view::npos) param.bytes = percentDecode(piece.substr(eq + 1));
        param.value = fromWindows1251(param.bytes);
        params.push_back(std::move(param));
    }
    return params;
}

RequestTarget splitTarget(std::string_view target) {
    const std::size_t mark = target.find('?');
    RequestTarget result;
    // Drops a "/" only when the path already ends in one: "//a//b?x=1//2" gives the path "/a/b",
    // and the query keeps its double slash.
    for (char c : target.substr(0, mark))
        if (c != '/' || result.path.empty() || result.path.back() != '/') result.path.push_back(c);
    if (mark != std::string_view::npos) result.query = std::string(target.substr(mark + 1));
    return result;
}

// An absent header and one with an empty value both return "".
std::string RequestHead::header(std::string_view name) const {
    for (const Header& h : headers)
        if (equalsIgnoringCase(h.name, name)) return h.value;
    return {};
}

bool RequestHead::keepAlive() const {
    // Connection holds a list of tokens; HTTP/1.0 closes unless it asks to stay open.
    bool keep = false, close = false;
    const std::string connection = header("Connection");  // the view below must not outlive it
    std::string_view tokens = connection;
    while (!tokens.empty()) {
        const std::size_t comma = tokens.find(',');
        const std::string_view token = trimmed(tokens.substr(0, comma));
        keep = keep || equalsIgnoringCase(token, "keep-alive");
        close = close || equalsIgnoringCase(token, "close");
        tokens = comma == std::string_view::npos ? std::string_view() : tokens.substr(comma + 1);
    }
    // "close" wins over "keep-alive" when both are listed, and over the HTTP/1.1 default of
    // staying open.
    if (close) return false;
    return version == "HTTP/1.1" || keep;
}

RequestHead parseHead(std::string_view head) {
    RequestHead result;
    bool first = true;
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first line is always taken as the request line, even when empty, so a head that
        // starts with a blank line comes back not valid.
        if (first) {
            first = false;
            result.requestLine = std::string(line);
            // The target sits between the first and the last space, so a raw space inside it
            // does not shift the version.
            const std::size_t a = line.find(' ');
            const std::size_t b = line.rfind(' ');
            // Refuses a line with no space, with a single one (a equals b), or with two adjacent
            // ones as in "GET  HTTP/1.1", where the target would be empty. "GET /a b HTTP/1.1" has
            // a = 3 and b = 8, which gives the target "/a b".
            if (a != std::string_view::npos && b > a + 1) {
                result.method = std::string(line.substr(0, a));
                result.target = std::string(line.substr(a + 1, b - a - 1));
                result.version = std::string(line.substr(b + 1));
                result.valid = !result.method.empty() && result.version.starts_with("HTTP/");
            }
            continue;
        }
        // The blank line ends the headers; anything after it is ignored.
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        // A line without a colon is skipped and does not make the head invalid. Only the first
        // colon divides, so "Host: localhost:8080" keeps its port.
        if (colon == std::string_view::npos) continue;
        result.headers.push_back(
            {std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))});
    }
    return result;
}

}  // namespace pelikon::emulator::wire
