#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <QStringEncoder>
#include <cctype>
#include <cerrno>

namespace pelikon::emulator::testing {

// Names match without regard to ASCII case, and the first match wins when a header is repeated.
// Comparing the lengths first keeps h.name[i] in range.
std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const Header& h : headers) {
        if (h.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(h.name[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return h.value;
    }
    return std::nullopt;
}

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        // Marks the object as unconnected, so connected() reports false and the destructor does
        // not close the descriptor a second time.
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

int RawConnection::localPort() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// The kernel may accept only part of the data, so each pass drops what was taken and sends the
// rest. Empty input succeeds at once.
bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL, writing to a connection the server has closed returns an error
        // instead of raising SIGPIPE, which would end the whole test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Returns true only if bytes were added. False may mean the deadline, a failed poll or the end of
// the stream, and only the last sets eof_; that is how the closed... methods tell a close from a
// timeout.
bool RawConnection::fill(std::chrono::steady_clock::time_point deadline) {
    if (eof_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd pfd{fd_, POLLIN, 0};
    // The count is tested first because poll() takes a negative timeout as "wait forever". Less
    // than a millisecond left truncates to zero and counts as expired.
    if (left.count() <= 0 || ::poll(&pfd, 1, int(left.count())) <= 0) return false;
    char chunk[8192];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative result an error such as a reset; both end the
    // stream.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(chunk, std::size_t(n));
    return true;
}

std::optional<HttpReply> RawConnection::receive(std::chrono::milliseconds limit,
                                                std::size_t atMost) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t end;
    // The buffer is searched before any read, since an earlier read may already have brought in
    // this whole head.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!fill(deadline)) return std::nullopt;

    HttpReply reply;
    // Keeps the line break of the last header, so every line in the loop below has one to find.
    // For "HTTP/1.0 200 OK\r\nA: b\r\n\r\n", end is 21 and head has 23 bytes; the loop reads "A:
    // b" from 17 to 21, then stops because 21 + 2 is not below 23.
    const std::string head = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    std::size_t pos = head.find("\r\n");
    const std::string statusLine = head.substr(0, pos);
    const std::size_t space = statusLine.find(' ');
    if (space == std::string::npos) return std::nullopt;
    reply.status = std::stoi(statusLine.substr(space + 1, 3));
    while (pos + 2 < head.size()) {
        const std::size_t next = head.find("\r\n", pos + 2);
        const std::string line = head.substr(pos + 2, next - pos - 2);
        pos = next;
        const std::size_t colon = line.find(':');
        std::size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        reply.headers.push_back({line.substr(0, colon), line.substr(valueStart)});
    }

    const std::optional<std::string> length = reply.header("Content-Length");
    // Without a Content-Length the body has no known size, so reading goes on until atMost, the
    // end of the stream or the deadline.
    const std::size_t announced = length ? std::stoul(*length) : std::string::npos;
    const std::size_t wanted = std::min(announced, atMost);
    while (buffer_.size() < wanted && fill(deadline)) {
    }
    // The buffer may hold less than wanted after a timeout or close, or more when further bytes
    // have already arrived; those stay for the next call.
    const std::size_t taken = std::min(wanted, buffer_.size());
    reply.body = buffer_.substr(0, taken);
    buffer_.erase(0, taken);
    // A body cut short by atMost is not complete either: with 1000 bytes announced and atMost 10,
    // taken is 10.
    reply.complete = length && taken == announced;
    return reply;
}

bool RawConnection::closedByServer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (fill(deadline)) {
    }
    // Bytes left over from an earlier receive() also make this false, not just newly sent ones.
    return eof_ && buffer_.empty();
}

bool RawConnection::closedAfterReading(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Clearing before the first fill() also discards what earlier reads left behind; clearing
    // after each chunk keeps the buffer from growing.
    do buffer_.clear();
    while (fill(deadline));
    return eof_;
}

bool RawConnection::hasPendingData() {
    pollfd pfd{fd_, POLLIN, 0};
    return !buffer_.empty() || ::poll(&pfd, 1, 0) > 0;
}

// `extra` must consist of whole header lines, each ending in CRLF, because the blank line that
// ends the head follows it directly.
std::string clientRequest(int port, std::string_view target, std::string_view extra) {
    return "GET " + std::string(target) +
           " HTTP/1.0\r\n"
           "Connection: keep-alive\r\n"
           "Content-Type: text/html\r\n"
           "Host: 127.0.0.1:" +
           std::to_string(port) +
           "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: pelikon-test\r\n" +
           std::string(extra) + "\r\n";
}

std::string windows1251(std::string_view utf8) {
    QStringEncoder encoder("windows-1251");
    return QByteArray(encoder(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))))
        .toStdString();
}

std::string encodeValue(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char raw : windows1251(utf8)) {
        // Plain char may be signed, which would break both isalnum() and the shift below. Cyrillic
        // И is the byte C8: c >> 4 is 12, c & 15 is 8, giving "%C8".
        const auto c = static_cast<unsigned char>(raw);
        // The bound keeps a locale that counts high bytes as letters from letting them through
        // unencoded.
        if (std::isalnum(c) && c < 0x80) {
            out.push_back(raw);
        } else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '*') {
            out.push_back(raw);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

HttpReply fetch(int port, std::string_view target) {
    RawConnection connection(port);
    if (!connection.send(clientRequest(port, target))) return {};
    return connection.receive().value_or(HttpReply{});
}

}  // namespace pelikon::emulator::testing
