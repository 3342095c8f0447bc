// cpp-httplib's server with its own connection loop. The stock loop cannot give the request
// head as received (headers are kept sorted), closes an HTTP/1.0 connection unless it says
// "Keep-Alive" in exactly that case, and keeps idle connections alive through a stop. This one
// reads each head itself, decides keep-alive by the header's meaning, and wakes every wait on
// shutdown(); parsing, routing and writing stay httplib's.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace pelikon::emulator {

class SocketStream;

// The connection a handler is running on; valid for the duration of the handler call.
struct ConnectionInfo {
    int id = 0;        // 1 for the first connection accepted
    std::string head;  // the current request's head, as received
    bool keepAlive = false;
    SocketStream* stream = nullptr;

    // Nothing further goes out on this connection; it closes once the handler returns.
    void dropResponse();
};

class ConnectionServer : public httplib::Server {
  public:
    explicit ConnectionServer(std::chrono::seconds idleTimeout);
    ~ConnectionServer() override;

    // Stops listening and ends every connection, waking any wait on a socket.
    void shutdown();
    int acceptedConnections() const { return accepted_.load(); }

    // The connection served on the calling thread, or null outside a handler.
    static ConnectionInfo* current();

  private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::seconds idleTimeout_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    int wake_[2] = {-1, -1};  // a byte in this pipe wakes every poll for good
};

}  // namespace pelikon::emulator
