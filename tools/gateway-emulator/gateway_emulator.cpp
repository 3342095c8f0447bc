// The emulator itself: its lifetime, what tests read and set, and the dispatcher that hands each
// request to the admin path, a queued fault or the service's rules.
#include <atomic>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "admin_path.h"
#include "connection_server.h"
#include "emulator_service.h"
#include "fault_playback.h"
#include "gateway_rules.h"
#include "site_pages.h"
#include "wire_text.h"

namespace pelikon::emulator {
namespace {

// Compared whole with the path before "?", so "/shlus/shlus.asp" alone takes queued faults. A
// longer or differently cased path falls through to the redirect check or the 404 in serve().
constexpr std::string_view kGatewayPath = "/shlus/shlus.asp";

void printMail(const Mail& mail) {
    std::cout << "---- mail to " << mail.to << " ----\n"
              << "Subject: " << mail.subject << "\n"
              << mail.body << "\n"
              << "----" << std::endl;
}

// The request head as received; httplib's reading of it only when something other than our
// connection loop drives httplib.
wire::RequestHead headOf(const httplib::Request& req, const ConnectionInfo* connection) {
    // Without a connection nothing is parsed, so the fallback below relies on a fresh head
    // counting as not valid. In that case the header list stays empty, as httplib's headers are
    // not copied over.
    wire::RequestHead head;
    if (connection != nullptr) head = wire::parseHead(connection->head);
    if (!head.valid) {
        head.method = req.method;
        head.target = req.target;
        head.version = req.version;
        head.requestLine = req.method + " " + req.target + " " + req.version;
    }
    return head;
}

// Fills in what the request itself tells. The port, connection and fault are added by serve(), and
// status and reply keep their defaults until finish() runs, so a status of 0 means no reply so
// far.
RecordedRequest recordOf(const wire::RequestHead& head, const std::vector<Param>& params) {
    RecordedRequest record;
    record.requestLine = head.requestLine;
    record.method = head.method;
    record.target = head.target;
    record.version = head.version;
    record.headers = head.headers;
    // Without a "?" find() gives npos, and substr(0, npos) keeps the whole target.
    record.path = head.target.substr(0, head.target.find('?'));
    record.params = params;
    return record;
}

}  // namespace

// The first parameter of that key wins when the query repeats it. An empty optional means the key
// is absent, while "key=" gives an empty string.
std::optional<std::string> RecordedRequest::param(std::string_view key) const {
    const Param* p = findParam(params, key);
    return p != nullptr ? std::optional(p->value) : std::nullopt;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const Header& h : headers)
        if (wire::equalsIgnoringCase(h.name, name)) return h.value;
    return std::nullopt;
}

namespace {

// Serves with httplib on a thread of its own; its state behind one mutex.
class HttpService final : public Service {
  public:
    explicit HttpService(Config c) : state(std::move(c)) {}
    // The thread must be joined before the members go: destroying a joinable std::thread ends the
    // program.
    ~HttpService() override { stop(); }

    mutable std::mutex mutex;  // guards everything below but the server and its thread
    GatewayState state;
    FaultQueue faults;
    std::vector<std::pair<long, RecordedRequest>> recorded;  // keyed, as a clear may race a reply
    // Raised before use, so ids start at 1. clearRecord() leaves it alone: if numbering began
    // again, a reply still under way could be written into a newer request's record.
    long nextRequest = 0;
    // Connections already accepted when counting last began; connectionCount() subtracts it.
    int connectionBase = 0;
    // The server's final count, kept by stop() because the server object is destroyed there.
    int acceptedBeforeStop = 0;
    int boundPort = 0;

    StopSignal stopSignal;  // ends the waits of faults
    std::unique_ptr<ConnectionServer> server_;
    std::thread thread_;

    // Takes no lock, since baseUrl() calls it with the mutex already held and std::mutex cannot be
    // locked twice by one thread. serve() may call it unlocked because start() sets boundPort
    // before the listening thread exists.
    std::string address() const { return "http://127.0.0.1:" + std::to_string(boundPort); }

    // The reply the rules give, as bytes on the wire; mail they write is printed if asked and
    // handed to the mail watcher, outside the lock, so the watcher may ask the emulator anything.
    std::string normalReply(const std::vector<Param>& params) {
        std::vector<Mail> written;
        std::string text;
        bool print = false;
        std::function<void(const Mail&)> watcher;
        {
            std::lock_guard lock(mutex);
            // The rules only append to the mails, so whatever lies past this count was written by
            // this query. With 3 mails before and 4 after, the copy starts at index 3 and holds
            // one mail.
            const std::size_t mailed = state.mails.size();
            text = answerQuery(state, params);
            written.assign(state.mails.begin() + static_cast<std::ptrdiff_t>(mailed),
                           state.mails.end());
            print = state.config.printMail;
            watcher = state.config.onMail;
        }
        for (const Mail& mail : written) {
            if (print) printMail(mail);
            if (watcher) watcher(mail);
        }
        // The rules work in UTF-8 throughout; converting last means that records and replies hold
        // the same Windows-1251 bytes.
        return wire::toWindows1251(text);
    }

    // Completes the record that serve() stored under this id, and is also handed to the fault
    // playback as a callback. If clearRecord() has removed the record meanwhile, nothing matches
    // and the call has no effect.
    void finish(long id, int status, const std::string& body) {
        std::lock_guard lock(mutex);
        for (auto& [key, record] : recorded) {
            if (key != id) continue;
            record.status = status;
            record.reply = body;
            // The body is cut to 80 bytes before decoding. Windows-1251 uses one byte per
            // character, so the cut cannot split one, as it could in UTF-8.
            if (state.config.logRequests)
                std::cout << record.requestLine << " -> " << status << " "
                          << wire::fromWindows1251(body.substr(0, 80)) << std::endl;
        }
    }

    // The order of the checks matters: admin and site pages return before anything is recorded or
    // a fault is taken, so a test can steer the emulator without using up the faults it queued.
    // What remains is recorded first and then answered by a fault, a redirect hop, a 404 or the
    // rules.
    void serve(const httplib::Request& req, httplib::Response& res) {
        ConnectionInfo* connection = ConnectionServer::current();
        const wire::RequestHead head = headOf(req, connection);
        const wire::RequestTarget split = wire::splitTarget(head.target);
        const std::string& path = split.path;
        const std::string& query = split.query;
        const std::vector<Param> params = wire::parseQuery(query);

        // HTTP/1.0 keeps a connection open only when the reply says so as well.
        if (connection != nullptr && connection->keepAlive && head.version == "HTTP/1.0")
            res.set_header("Connection", "keep-alive");

        if (path.starts_with(kAdminPath)) {
            std::string error;
            {
                std::lock_guard lock(mutex);
                // The state and the fault queue share one mutex, so an admin command cannot
                // interleave with a gateway request. An empty string means success; other text
                // becomes the 400 reply.
                error = applyAdmin(path, params, state, faults);
            }
            res.status = error.empty() ? 200 : 400;
            res.set_content(error.empty() ? "ok" : "err: " + error, "text/plain; charset=utf-8");
            return;
        }

        // The service's web pages are no gateway traffic: answered, never recorded.
        if (path == kSitePagePath) {
            if (const std::optional<std::string> page = sitePage(params)) {
                res.status = 200;
                res.set_content(*page, "text/html; charset=utf-8");
            } else {
                res.status = 404;
                res.set_content("no such page", "text/plain; charset=utf-8");
            }
            return;
        }

        RecordedRequest record = recordOf(head, params);
        record.remotePort = req.remote_port;
        record.connection = connection != nullptr ? connection->id : 0;

        std::optional<Fault> fault;
        std::string redirectCookie;
        long id = 0;
        {
            // Taking the fault and storing the record under one lock keeps the order of faults in
            // step with the order of records when requests arrive together.
            std::lock_guard lock(mutex);
            // The first key names the kind of query: "log1=a&pas1=b" passes "log1", which is what
            // a fault limited by onlyFor is matched against.
            if (path == kGatewayPath)
                fault = faults.take(params.empty() ? std::string() : params.front().key);
            if (fault) record.fault = fault->kind;
            // Later hops are requests of their own on another path and take no fault, so the
            // cookie they need has to outlive this one. It is copied to a local below for use
            // after the lock is released.
            if (fault && fault->kind == FaultKind::Redirect) faults.redirectCookie = fault->cookie;
            redirectCookie = faults.redirectCookie;
            id = ++nextRequest;
            // Stored before any reply, so requests() already shows a request that is still
            // stalled, with status 0.
            recorded.emplace_back(id, std::move(record));
        }

        // The last callback runs the rules, with their charges, messages and mails, so calling it
        // twice would carry the request out twice. It holds params by reference and must not be
        // used after serve() returns.
        FaultTarget target{
            res,
            connection,
            address(),
            query,
            stopSignal,
            [this, id](int status, const std::string& body) { finish(id, status, body); },
            [this, &params] { return normalReply(params); }};
        // True means the fault has settled the response. On false the request goes on below as if
        // no fault had been queued.
        if (fault && playFault(*fault, target)) return;
        if (path.starts_with(kRedirectPath)) {
            // A false result lets the hop fall through to the normal reply, which is how a chain
            // ends.
            if (playRedirectHop(path, redirectCookie, target)) return;
        } else if (path != kGatewayPath) {
            setReply(res, 404, {});
            return finish(id, 404, {});
        }
        const std::string body = normalReply(params);
        setReply(res, 200, body);
        // httplib writes the response after the handler returns, so a client that has its reply
        // finds the record already complete.
        finish(id, 200, body);
    }

    int start(int port) override {
        if (server_) throw std::runtime_error("the gateway emulator is already running");
        // An earlier stop() leaves the signal set, which would cut short the waits of faults after
        // a restart.
        stopSignal.reset();
        // Held in a local until it is listening: if binding fails, server_ is still null and
        // start() can be called again.
        auto server = std::make_unique<ConnectionServer>(state.config.idleTimeout);
        HttpService* impl = this;
        server->Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
            impl->serve(req, res);
        });
        // Both ways of binding are brought to one result, the port or a value that is not
        // positive. A taken port 8080 gives -1 and the exception below.
        const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                                    : (server->bind_to_port("127.0.0.1", port) ? port : -1);
        if (bound <= 0)
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
        {
            // Set before the thread starts, as a handler may need the address at once. The new
            // server counts its connections from zero, so the base does too.
            std::lock_guard lock(mutex);
            boundPort = bound;
            connectionBase = 0;
        }
        // Set when listening ends, so the wait below also finishes if the server fails before it
        // is seen running. Shared ownership keeps the flag alive for the thread after start() has
        // returned.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        thread_ = std::thread([s = server.get(), finished] {
            s->listen_after_bind();
            *finished = true;
        });
        // stop() is a no-op until httplib counts itself running, so do not return before that.
        while (!server->is_running() && !*finished) std::this_thread::yield();
        std::lock_guard lock(mutex);
        server_ = std::move(server);
        return bound;
    }

    // Does nothing without a server, so repeated calls and the destructor are fine. The waits of
    // faults are ended first, as a handler stalled until stop() would otherwise keep join()
    // waiting.
    void stop() override {
        if (!server_) return;
        stopSignal.stop();
        server_->shutdown();
        // Joined without holding the mutex, because handlers that are still finishing need it in
        // finish().
        thread_.join();
        std::lock_guard lock(mutex);
        acceptedBeforeStop = server_->acceptedConnections();
        server_.reset();
    }

    bool running() const override { return server_ != nullptr; }

    // Keeps the last port after stop(); 0 before the first start().
    int port() const override {
        std::lock_guard lock(mutex);
        return boundPort;
    }

    std::string baseUrl() const override {
        std::lock_guard lock(mutex);
        return address();
    }

    void addAccount(Account account) override {
        std::lock_guard lock(mutex);
        state.putAccount(std::move(account));
    }

    // Searches by itself because GatewayState::findAccount() is not const. The caller gets a copy,
    // which later charges do not change.
    std::optional<Account> account(std::string_view login) const override {
        std::lock_guard lock(mutex);
        for (const Account& known : state.config.accounts)
            if (known.login == login) return known;
        return std::nullopt;
    }

    std::vector<Account> accounts() const override {
        std::lock_guard lock(mutex);
        return state.config.accounts;
    }

    // An unknown login is ignored; no account is created.
    void setBalance(std::string_view login, long long balance) override {
        std::lock_guard lock(mutex);
        if (Account* found = state.findAccount(login)) found->balance = balance;
    }

    void setSenders(std::vector<std::string> senders) override {
        std::lock_guard lock(mutex);
        state.config.senders = std::move(senders);
    }

    std::vector<std::string> senders() const override {
        std::lock_guard lock(mutex);
        return state.config.senders;
    }

    void setPrice(std::string price, int shopCode) override {
        std::lock_guard lock(mutex);
        state.config.price = std::move(price);
        state.config.shopCode = shopCode;
    }

    // Stored as given. The rules limit it to 0 to 100 when they work out a transfer, but the
    // "perev" query reports it unchanged.
    void setCommission(int percent) override {
        std::lock_guard lock(mutex);
        state.config.commissionPercent = percent;
    }

    void setFailingNumbers(std::vector<std::string> numbers) override {
        std::lock_guard lock(mutex);
        state.config.failingNumbers = std::move(numbers);
    }

    void setOverloaded(bool overloaded) override {
        std::lock_guard lock(mutex);
        state.config.overloaded = overloaded;
    }

    void failNext(int count, Fault fault) override {
        std::lock_guard lock(mutex);
        faults.push(count, std::move(fault));
    }

    void clearFaults() override {
        std::lock_guard lock(mutex);
        faults.clear();
    }

    int pendingFaults() const override {
        std::lock_guard lock(mutex);
        return faults.pending();
    }

    std::vector<RecordedRequest> requests() const override {
        std::lock_guard lock(mutex);
        std::vector<RecordedRequest> result;
        for (const auto& [id, record] : recorded) result.push_back(record);
        return result;
    }

    std::vector<SentMessage> messages() const override {
        std::lock_guard lock(mutex);
        return state.messages;
    }

    std::vector<Mail> mails() const override {
        std::lock_guard lock(mutex);
        return state.mails;
    }

    // Accounts, balances and queued faults stay. Connections are counted from here on: with 5
    // accepted so far the base becomes 5, and two more make connectionCount() 7 - 5 = 2.
    void clearRecord() override {
        std::lock_guard lock(mutex);
        recorded.clear();
        state.messages.clear();
        state.mails.clear();
        connectionBase = server_ ? server_->acceptedConnections() : acceptedBeforeStop;
    }

    int connectionCount() const override {
        std::lock_guard lock(mutex);
        const int accepted = server_ ? server_->acceptedConnections() : acceptedBeforeStop;
        return accepted - connectionBase;
    }
};

}  // namespace

std::unique_ptr<Service> makeService(Config config) {
    return std::make_unique<HttpService>(std::move(config));
}

}  // namespace pelikon::emulator
