/*
 * Serves each accepted socket with a loop that finds the end of a request head itself, then lets
 * httplib parse, route and answer from the same buffer. Bytes read past the head stay in the
 * SocketStream, where httplib finds them as the body or the loop as the next request. Handlers
 * reach their connection through a thread-local ConnectionInfo. One pipe, polled beside every
 * socket, carries the stop: after shutdown() the waits fail and the loops end.
 */
#include "connection_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "wire_text.h"

namespace pelikon::emulator {
namespace {

// Points into the stack frame of process_and_close_socket, so it is set and cleared there, on the
// worker's own thread.
thread_local ConnectionInfo* currentConnection = nullptr;

// Tested only while the head is incomplete and before the next recv, so the buffer can pass it by
// one 4096-byte chunk.
constexpr std::size_t kMaxHead = 256 * 1024;
// httplib answers 414 above 8192 bytes of request line; a long send request (hundreds of
// numbers) must still get through, so such a line reaches httplib with a stand-in target.
constexpr std::size_t kMaxLineForHttplib = 4096;
// Bounds each single wait in either direction, not a whole request.
constexpr auto kReadTimeout = std::chrono::seconds(30);

// An address of another family leaves ip empty and port as the caller had it.
void addressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// True when each byte is visible ASCII, 0x21 to 0x7e. A raw 0xC8 or a control byte makes it false,
// and the caller then swaps the target.
bool plainTarget(std::string_view target) {
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

}  // namespace

// A buffered stream over one socket, shared by the connection loop and httplib. Unread bytes start
// at pos_ in buffer_; once they are used up, read() goes to the socket directly. It does not own
// the descriptor, which process_and_close_socket closes.
class SocketStream final : public httplib::Stream {
  public:
    // Only Ready fills in the head; the connection loop closes on each of the others.
    enum class Head { Ready, Closed, Stopped, TimedOut, TooLarge };

    SocketStream(int fd, int wakeFd, const std::atomic<bool>& stopping)
        : fd_(fd), wakeFd_(wakeFd), stopping_(stopping) {}

    // Reads until a whole request head is buffered. `idle` bounds the wait for its first byte.
    Head readHead(std::chrono::milliseconds idle, std::string& head) {
        // Drops what httplib consumed for the last request; the rest may already be the start of
        // the next one.
        buffer_.erase(0, pos_);
        pos_ = 0;
        for (;;) {
            // Stray line ends between requests are allowed before a request line.
            const std::size_t start = buffer_.find_first_not_of("\r\n");
            // Repeated after each recv, since line ends may arrive in pieces. A buffer of nothing
            // else becomes empty, and the idle limit applies again.
            buffer_.erase(0, start == std::string::npos ? buffer_.size() : start);
            const std::size_t crlf = buffer_.find("\r\n\r\n");
            const std::size_t lf = buffer_.find("\n\n");
            // npos is the largest value, so the minimum is the earlier blank line, or npos when
            // there is none. For "GET / HTTP/1.1" and a blank line, crlf is 14 and end is 18.
            const std::size_t end = std::min(crlf == std::string::npos ? crlf : crlf + 4,
                                             lf == std::string::npos ? lf : lf + 2);
            if (end != std::string::npos) {
                // Copied, not consumed: pos_ stays 0, so httplib reads the head again from the
                // buffer.
                head = buffer_.substr(0, end);
                return Head::Ready;
            }
            if (buffer_.size() > kMaxHead) return Head::TooLarge;
            if (!wait(POLLIN, buffer_.empty() ? idle : kReadTimeout))
                return stopping_ ? Head::Stopped : Head::TimedOut;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Head::Closed;
            buffer_.append(chunk, std::size_t(n));
        }
    }

    // Swaps the buffered head (at the front) for what httplib is to parse instead.
    void replaceHead(std::size_t length, const std::string& with) {
        // Must run after readHead and before httplib reads, while pos_ still marks the head's
        // first byte. What follows moves along, so the lengths may differ.
        buffer_.replace(pos_, length, with);
    }

    // There is no way back: later writes fail, while reads still work.
    void discard() { discard_ = true; }
    bool discarding() const { return discard_; }

    bool is_readable() const override {
        // The buffer is asked first because poll sees only what the kernel holds; a body that came
        // in with the head would otherwise seem missing.
        return pos_ < buffer_.size() || wait(POLLIN, kReadTimeout);
    }
    bool is_writable() const override { return !discard_ && wait(POLLOUT, kReadTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < buffer_.size()) {
            // May return less than asked for, rather than wait on the socket while there are bytes
            // to give.
            const std::size_t n = std::min(size, buffer_.size() - pos_);
            std::memcpy(ptr, buffer_.data() + pos_, n);
            pos_ += n;
            return ssize_t(n);
        }
        for (;;) {
            if (!wait(POLLIN, kReadTimeout)) return -1;
            const ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            // 0 means the peer closed its side, a negative value a socket error.
            return n;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            if (discard_ || !wait(POLLOUT, kReadTimeout)) return -1;
            // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
            // SIGPIPE, which by default ends the process. A partial send goes round the loop for
            // the rest.
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return -1;
            done += std::size_t(n);
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            addressOf(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            addressOf(addr, ip, port);
    }
    socket_t socket() const override { return fd_; }

  private:
    // False on time-out and once the server is stopping.
    bool wait(short events, std::chrono::milliseconds timeout) const {
        // A fixed deadline keeps interrupted polls from starting the full time-out again.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (stopping_) return false;
            pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() < 0) return false;
            const int n = ::poll(fds, 2, int(left.count()));
            if (n < 0 && errno == EINTR) continue;
            // The pipe is tested even when the socket is ready too, so a stop wins over pending
            // data.
            if (n <= 0 || fds[1].revents != 0) return false;
            // Hang-up and errors count as ready: the next recv or send reports them.
            return true;
        }
    }

    int fd_;
    int wakeFd_;
    // Refers to the server's own flag, so the stream must not outlive the server.
    const std::atomic<bool>& stopping_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool discard_ = false;
};

void ConnectionInfo::dropResponse() {
    if (stream != nullptr) stream->discard();
}

ConnectionServer::ConnectionServer(std::chrono::seconds idleTimeout) : idleTimeout_(idleTimeout) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a wake-up pipe");
    // Stalled requests and kept-alive connections each hold a worker.
    new_task_queue = [] { return new httplib::ThreadPool(24); };
    // httplib's default adds SO_REUSEPORT, which would let a second emulator share a port.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // process_and_close_socket applies idleTimeout_ itself and counts no requests, so the limit of
    // 1000 ends no connection there.
    set_keep_alive_timeout(idleTimeout.count());
    set_keep_alive_max_count(1000);
}

ConnectionServer::~ConnectionServer() {
    // Must come before the closes: it writes to the pipe, and connection waits poll it.
    shutdown();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void ConnectionServer::shutdown() {
    // Only the first call writes the byte. Nobody reads it, so the pipe stays readable and one
    // byte wakes every connection. The flag is set before the write, so a woken loop finds it set.
    if (!stopping_.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
    stop();
}

ConnectionInfo* ConnectionServer::current() {
    return currentConnection;
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    // httplib writes head and body separately; without this each reply on a kept-alive
    // connection would wait out the peer's delayed ACK.
    const int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionInfo info;
    // The atomic increment gives each connection its own number even when several workers get here
    // at once.
    info.id = ++accepted_;
    SocketStream stream(sock, wake_[0], stopping_);
    info.stream = &stream;
    currentConnection = &info;

    bool ok = true;
    while (!stopping_) {
        std::string head;
        if (stream.readHead(idleTimeout_, head) != SocketStream::Head::Ready) break;
        const wire::RequestHead parsed = wire::parseHead(head);
        info.head = head;
        // A head that does not parse still goes to httplib as it came, but the connection closes
        // after it.
        info.keepAlive = parsed.valid && parsed.keepAlive();
        if (parsed.valid &&
            (parsed.requestLine.size() > kMaxLineForHttplib || !plainTarget(parsed.target))) {
            // Handlers read the target from `info.head`, never from httplib.
            const std::string line = parsed.method + " /__raw-target " + parsed.version;
            // Only the request line changes: a 5000-byte GET line becomes "GET /__raw-target
            // HTTP/1.1", with headers and body as received.
            stream.replaceHead(parsed.requestLine.size(), line);
        }
        bool closedByRequest = false;  // httplib's own verdict, which is replaced above
        ok = process_request(stream, !info.keepAlive || stopping_, closedByRequest, nullptr);
        if (!ok || !info.keepAlive || stream.discarding()) break;
    }

    // info is about to go out of scope, and this thread goes on to serve other sockets.
    currentConnection = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace pelikon::emulator
