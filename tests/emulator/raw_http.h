// Talks to the emulator the way the client's HTTP layer does, byte for byte, so tests control
// request lines, header order and connection reuse exactly.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator::testing {

using namespace std::chrono_literals;

struct HttpReply {
    int status = 0;
    std::vector<Header> headers;
    std::string body;
    bool complete = false;  // the whole body that Content-Length announced arrived

    std::optional<std::string> header(std::string_view name) const;
};

class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int localPort() const;
    bool send(std::string_view bytes);
    // One response; nullopt when the server closed before a status line arrived. `limit` only
    // keeps a broken server from hanging the test. The body is read up to `atMost` bytes.
    std::optional<HttpReply> receive(std::chrono::milliseconds limit = 20s,
                                     std::size_t atMost = std::string::npos);
    // True once the server has closed its side, with nothing more sent.
    bool closedByServer(std::chrono::milliseconds limit = 20s);
    // True once the server has closed its side; whatever it still sent is thrown away.
    bool closedAfterReading(std::chrono::milliseconds limit = 20s);
    // Whether response bytes are already waiting, without waiting for any.
    bool hasPendingData();

  private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string buffer_;
    bool eof_ = false;
};

// The head the client sends: HTTP/1.0, Connection keep-alive, and the rest of its headers.
std::string clientRequest(int port, std::string_view target, std::string_view extra = {});

// A value as the client puts it into a query: its Windows-1251 bytes, percent-encoded except
// for unreserved characters and "*".
std::string encodeValue(std::string_view utf8);
std::string windows1251(std::string_view utf8);

// One client request on a connection of its own; status 0 when no response came.
HttpReply fetch(int port, std::string_view target);

}  // namespace pelikon::emulator::testing
