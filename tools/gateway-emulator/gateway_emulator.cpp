#include "gateway-emulator/gateway_emulator.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "connection_server.h"
#include "wire_text.h"

namespace pelikon::emulator {
namespace {

constexpr const char* kContentType = "text/html; charset=windows-1251";
constexpr std::string_view kGatewayPath = "/shlus/shlus.asp";
constexpr std::string_view kRedirectPath = "/__redirect/";
constexpr std::string_view kAdminPath = "/__admin/";

// Digits only: no sign, no spaces; leading zeros are fine ("0150" is 150).
std::optional<long long> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return value;
}

// A base address ending in "/" makes the client ask for "//shlus/shlus.asp"; web servers
// serve that page all the same.
std::string collapseSlashes(std::string_view path) {
    std::string result;
    for (char c : path)
        if (c != '/' || result.empty() || result.back() != '/') result.push_back(c);
    return result;
}

// The client turns "?" into "*1" and "=" into "*2" before sending a message.
std::string unescapeMessage(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            result.push_back(text[i + 1] == '1' ? '?' : '=');
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        if (at != 0) items.emplace_back(text.substr(0, at));
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    }
    return items;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) result += separator;
        result += items[i];
    }
    return result;
}

const Param* findParam(const std::vector<Param>& params, std::string_view key) {
    for (const Param& p : params)
        if (p.key == key) return &p;
    return nullptr;
}

std::string valueOf(const std::vector<Param>& params, std::string_view key) {
    const Param* p = findParam(params, key);
    return p != nullptr ? p->value : std::string();
}

}  // namespace

std::optional<std::string> RecordedRequest::param(std::string_view key) const {
    const Param* p = findParam(params, key);
    return p != nullptr ? std::optional(p->value) : std::nullopt;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const Header& h : headers)
        if (wire::equalsIgnoringCase(h.name, name)) return h.value;
    return std::nullopt;
}

Config Config::demo() {
    Config config;
    config.accounts = {{"demo@pelikon.example", "demo", 100}};
    config.senders = {"Pelikon", "Info", "SMS"};
    return config;
}

Fault Fault::httpStatus(int code) {
    Fault f;
    f.kind = FaultKind::Status;
    f.status = code;
    return f;
}
Fault Fault::drop() {
    Fault f;
    f.kind = FaultKind::Drop;
    return f;
}
Fault Fault::stallFor(std::chrono::milliseconds duration) {
    Fault f;
    f.kind = FaultKind::Stall;
    f.stall = duration;
    return f;
}
Fault Fault::stallUntilStop() {
    return stallFor(std::chrono::milliseconds(0));
}
Fault Fault::redirect(int hops, std::string cookie) {
    Fault f;
    f.kind = FaultKind::Redirect;
    f.hops = std::max(1, hops);
    f.cookie = std::move(cookie);
    return f;
}
Fault Fault::redirectTo(std::string location, std::string cookie) {
    Fault f = redirect(1, std::move(cookie));
    f.location = std::move(location);
    return f;
}
Fault Fault::fixedBody(std::string bytes) {
    Fault f;
    f.kind = FaultKind::Body;
    f.body = std::move(bytes);
    return f;
}
Fault Fault::truncated(std::string body, std::size_t sent) {
    Fault f;
    f.kind = FaultKind::Truncated;
    f.sent = std::min(sent, body.size());
    f.body = std::move(body);
    return f;
}

struct GatewayEmulator::Impl {
    explicit Impl(Config c) : config(std::move(c)), rng(std::random_device{}()) {}

    mutable std::mutex mutex;
    std::condition_variable wake;  // stalled requests wait here for their time or stop()
    Config config;
    std::deque<std::pair<int, Fault>> faults;
    std::string hopCookie;
    std::vector<std::pair<long, RecordedRequest>> requests;  // keyed, as a clear may race a reply
    long nextRequest = 0;
    std::vector<SentMessage> messages;
    std::vector<Mail> mails;
    int connectionBase = 0;
    int acceptedBeforeStop = 0;
    bool stopping = false;
    std::mt19937 rng;

    std::unique_ptr<ConnectionServer> server;
    std::thread thread;
    int port = 0;

    // All below run with `mutex` held.
    Account* findAccount(std::string_view login) {
        for (Account& a : config.accounts)
            if (a.login == login) return &a;
        return nullptr;
    }

    std::string newPassword() {
        static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
        std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
        std::string password;
        for (int i = 0; i < 8; ++i) password.push_back(kAlphabet[pick(rng)]);
        return password;
    }

    void sendMail(Mail mail) {
        if (config.printMail) {
            std::cout << "---- mail to " << mail.to << " ----\n"
                      << "Subject: " << mail.subject << "\n"
                      << mail.body << "\n"
                      << "----" << std::endl;
        }
        mails.push_back(std::move(mail));
    }

    std::optional<Fault> takeFault() {
        if (faults.empty()) return std::nullopt;
        Fault fault = faults.front().second;
        if (--faults.front().first <= 0) faults.pop_front();
        return fault;
    }

    // The gateway's answer to a query, as UTF-8 text.
    std::string reply(const std::vector<Param>& params) {
        if (params.empty()) return "err";
        const std::string& query = params.front().key;
        const auto value = [&](std::string_view key) { return valueOf(params, key); };
        if (query == "login") return signIn(value("login"), value("pasw"));
        if (query == "ot") return join(config.senders, "|");
        if (query == "reg") return registration(value("reg"));
        if (query == "email") return recovery(value("email"));
        if (query == "perev") return std::to_string(config.commissionPercent);
        if (query == "log1")
            return transfer(value("log1"), value("pas1"), value("log2"), value("sumb"));
        if (query == "price") return config.price + "|" + std::to_string(config.shopCode);
        if (query == "logn") return send(params);
        return "err";
    }

    std::string signIn(const std::string& login, const std::string& password) {
        const Account* account = findAccount(login);
        if (account == nullptr || account->password != password) return "err1";
        return std::to_string(account->balance);
    }

    std::string registration(const std::string& email) {
        if (email.empty()) return "err";
        if (findAccount(email) != nullptr) return "err1";
        Account account{email, newPassword(), 0};
        config.accounts.push_back(account);
        sendMail(
            {email, "Pelikon: регистрация",
             "Вы зарегистрированы в Pelikon.\nЛогин: " + email + "\nПароль: " + account.password});
        return "ok";
    }

    std::string recovery(const std::string& email) {
        const Account* account = findAccount(email);
        if (account == nullptr) return "err1";
        sendMail({email, "Pelikon: восстановление пароля",
                  "Логин: " + email + "\nПароль: " + account->password});
        return "ok";
    }

    // The payer is charged the amount; the commission comes out of what the recipient gets,
    // which is why the client checks the balance against the amount alone.
    std::string transfer(const std::string& payer, const std::string& password,
                         const std::string& recipient, const std::string& amountText) {
        Account* from = findAccount(payer);
        if (from == nullptr || from->password != password) return "err2";
        Account* to = findAccount(recipient);
        if (to == nullptr) return "err1";
        const std::optional<long long> amount = wholeNumber(amountText);
        if (!amount || *amount == 0) return "err";
        if (from->balance < *amount) return "err0";
        from->balance -= *amount;
        to->balance += *amount - *amount * config.commissionPercent / 100;
        return "ok";
    }

    std::string send(const std::vector<Param>& params) {
        // An overloaded gateway turns the request away before looking at it.
        if (config.overloaded) return "err3";
        Account* account = findAccount(valueOf(params, "logn"));
        if (account == nullptr || account->password != valueOf(params, "pas")) return "err1";
        const std::optional<long long> count = wholeNumber(valueOf(params, "smsCount"));
        if (!count) return "err";
        if (account->balance < *count) return "err0";

        SentMessage message;
        message.login = account->login;
        message.sender = valueOf(params, "ot");
        message.wireText = valueOf(params, "msg");
        message.text = unescapeMessage(message.wireText);
        const std::vector<std::string> numbers = splitList(valueOf(params, "tel"), ',');
        for (const std::string& number : numbers) {
            const bool fails = std::find(config.failingNumbers.begin(), config.failingNumbers.end(),
                                         number) != config.failingNumbers.end();
            (fails ? message.failedNumbers : message.numbers).push_back(number);
        }
        if (message.failedNumbers.empty()) {
            message.smsCount = *count;
            account->balance -= *count;
            messages.push_back(std::move(message));
            return "ok";
        }

        // Only what reached a working number is charged. The detail starts with that count;
        // "<br>" separates lines and a final "." ends it, which the client cuts off.
        const long long each = *count / static_cast<long long>(numbers.size());
        message.smsCount = each * static_cast<long long>(message.numbers.size());
        account->balance -= message.smsCount;
        std::string detail = "err2" + std::to_string(message.smsCount);
        for (const std::string& number : message.failedNumbers)
            detail += "<br>" + number + ": не доставлено";
        if (!message.numbers.empty()) messages.push_back(std::move(message));
        return detail + ".";
    }

    // Returns the reason when the request cannot be applied.
    std::string admin(std::string_view path, const std::vector<Param>& params) {
        const auto value = [&](std::string_view key) { return valueOf(params, key); };
        const auto number = [&](std::string_view key,
                                long long fallback) -> std::optional<long long> {
            const Param* p = findParam(params, key);
            return p == nullptr ? std::optional(fallback) : wholeNumber(p->value);
        };
        if (path == "/__admin/fault") {
            const std::string kind = value("kind");
            const std::optional<long long> count = number("count", 1);
            if (!count || *count < 1) return "count must be a positive number";
            Fault fault;
            if (kind == "none") {
                faults.clear();
                return {};
            } else if (wholeNumber(kind)) {
                fault = Fault::httpStatus(int(*wholeNumber(kind)));
            } else if (kind == "status") {
                const auto code = number("status", 500);
                if (!code) return "status must be a number";
                fault = Fault::httpStatus(int(*code));
            } else if (kind == "drop") {
                fault = Fault::drop();
            } else if (kind == "stall") {
                const auto ms = number("ms", 0);
                if (!ms) return "ms must be a number";
                fault = Fault::stallFor(std::chrono::milliseconds(*ms));
            } else if (kind == "redirect") {
                const auto hops = number("hops", 1);
                if (!hops || *hops < 1) return "hops must be a positive number";
                const std::string cookie =
                    findParam(params, "cookie") ? value("cookie") : Fault().cookie;
                fault = value("location").empty() ? Fault::redirect(int(*hops), cookie)
                                                  : Fault::redirectTo(value("location"), cookie);
            } else if (kind == "body" || kind == "truncated") {
                const Param* body = findParam(params, "body");
                const std::string bytes = body != nullptr ? body->bytes : std::string();
                const auto sent = number("sent", 0);
                if (!sent) return "sent must be a number";
                fault = kind == "body" ? Fault::fixedBody(bytes)
                                       : Fault::truncated(bytes, std::size_t(*sent));
            } else {
                return "unknown fault kind '" + kind + "'";
            }
            faults.emplace_back(int(*count), fault);
            return {};
        }
        if (path == "/__admin/overload") {
            config.overloaded = value("on") == "1";
            return {};
        }
        if (path == "/__admin/failing-numbers") {
            config.failingNumbers = splitList(value("numbers"), ',');
            return {};
        }
        if (path == "/__admin/account") {
            const auto balance = number("balance", 0);
            if (value("login").empty() || !balance) return "needs login, password and balance";
            Account account{value("login"), value("password"), *balance};
            if (Account* existing = findAccount(account.login))
                *existing = account;
            else
                config.accounts.push_back(account);
            return {};
        }
        return "unknown admin path";
    }

    void finish(long id, int status, const std::string& body) {
        std::lock_guard lock(mutex);
        for (auto& [key, record] : requests) {
            if (key != id) continue;
            record.status = status;
            record.reply = body;
            if (config.logRequests)
                std::cout << record.requestLine << " -> " << status << " "
                          << wire::fromWindows1251(body.substr(0, 80)) << std::endl;
        }
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        ConnectionInfo* connection = ConnectionServer::current();
        wire::RequestHead head;
        if (connection != nullptr) head = wire::parseHead(connection->head);
        if (!head.valid) {  // only when httplib is driven by something other than our loop
            head.method = req.method;
            head.target = req.target;
            head.version = req.version;
            head.requestLine = req.method + " " + req.target + " " + req.version;
        }
        const std::size_t mark = head.target.find('?');
        const std::string path = collapseSlashes(head.target.substr(0, mark));
        const std::string query =
            mark == std::string::npos ? std::string() : head.target.substr(mark + 1);
        const std::vector<Param> params = wire::parseQuery(query);

        // HTTP/1.0 keeps a connection open only when the reply says so as well.
        if (connection != nullptr && connection->keepAlive && head.version == "HTTP/1.0")
            res.set_header("Connection", "keep-alive");

        if (path.starts_with(kAdminPath)) {
            std::string error;
            {
                std::lock_guard lock(mutex);
                error = admin(path, params);
            }
            res.status = error.empty() ? 200 : 400;
            res.set_content(error.empty() ? "ok" : "err: " + error, "text/plain; charset=utf-8");
            return;
        }

        RecordedRequest record;
        record.requestLine = head.requestLine;
        record.method = head.method;
        record.target = head.target;
        record.version = head.version;
        record.headers = head.headers;
        record.path = head.target.substr(0, mark);
        record.params = params;
        record.remotePort = req.remote_port;
        record.connection = connection != nullptr ? connection->id : 0;

        std::optional<Fault> fault;
        long id = 0;
        {
            std::lock_guard lock(mutex);
            if (path == kGatewayPath) fault = takeFault();
            if (fault) record.fault = fault->kind;
            if (fault && fault->kind == FaultKind::Redirect) hopCookie = fault->cookie;
            id = ++nextRequest;
            requests.emplace_back(id, std::move(record));
        }

        const auto answer = [&](int status, std::string body) {
            res.status = status;
            res.set_content(body, kContentType);
            finish(id, status, body);
        };
        const auto drop = [&] {
            if (connection != nullptr) connection->dropResponse();
            finish(id, 0, {});
        };
        const auto redirect = [&](const std::string& location, const std::string& cookie) {
            res.set_header("Location", location);
            res.set_header("Set-Cookie", cookie + "; Path=/");
            answer(302, {});
        };
        const auto hop = [&](int remaining) {
            return baseUrl() + std::string(kRedirectPath) + std::to_string(remaining) +
                   (query.empty() ? "" : "?" + query);
        };

        if (fault) {
            switch (fault->kind) {
                case FaultKind::Status:
                    return answer(fault->status, "emulated failure");
                case FaultKind::Drop:
                    return drop();
                case FaultKind::Stall: {
                    std::unique_lock lock(mutex);
                    const auto stopped = [&] { return stopping; };
                    if (fault->stall.count() == 0)
                        wake.wait(lock, stopped);
                    else
                        wake.wait_for(lock, fault->stall, stopped);
                    if (stopping) {
                        lock.unlock();
                        return drop();
                    }
                    break;  // then the normal reply
                }
                case FaultKind::Redirect:
                    return redirect(
                        fault->location.empty() ? hop(fault->hops - 1) : fault->location,
                        fault->cookie);
                case FaultKind::Body:
                    return answer(200, fault->body);
                case FaultKind::Truncated: {
                    // The length promises the whole body; after the first bytes the connection
                    // goes down.
                    auto started = std::make_shared<bool>(false);
                    res.status = 200;
                    res.set_content_provider(
                        fault->body.size(), kContentType,
                        [body = fault->body, sent = fault->sent, started](std::size_t, std::size_t,
                                                                          httplib::DataSink& sink) {
                            if (*started) {
                                if (ConnectionInfo* c = ConnectionServer::current())
                                    c->dropResponse();
                                return false;
                            }
                            *started = true;
                            if (sent > 0) sink.write(body.data(), sent);
                            return true;
                        });
                    finish(id, 200, fault->body.substr(0, fault->sent));
                    return;
                }
            }
        }

        if (path.starts_with(kRedirectPath)) {
            const std::optional<long long> remaining =
                wholeNumber(std::string_view(path).substr(kRedirectPath.size()));
            if (!remaining) return answer(404, {});
            if (*remaining > 0) {
                std::string cookie;
                {
                    std::lock_guard lock(mutex);
                    cookie = hopCookie;
                }
                return redirect(hop(int(*remaining) - 1), cookie);
            }
        } else if (path != kGatewayPath) {
            return answer(404, {});
        }

        std::string text;
        {
            std::lock_guard lock(mutex);
            text = reply(params);
        }
        answer(200, wire::toWindows1251(text));
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};

GatewayEmulator::GatewayEmulator(Config config)
    : impl_(std::make_unique<Impl>(std::move(config))) {}

GatewayEmulator::~GatewayEmulator() {
    stop();
}

int GatewayEmulator::start(int port) {
    if (impl_->server) throw std::runtime_error("the gateway emulator is already running");
    auto server = std::make_unique<ConnectionServer>(impl_->config.idleTimeout);
    Impl* impl = impl_.get();
    server->Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
        impl->serve(req, res);
    });
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                                : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
        impl_->port = bound;
        impl_->connectionBase = 0;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    impl_->thread = std::thread([s = server.get(), finished] {
        s->listen_after_bind();
        *finished = true;
    });
    // stop() is a no-op until httplib counts itself running, so do not return before that.
    while (!server->is_running() && !*finished) std::this_thread::yield();
    std::lock_guard lock(impl_->mutex);
    impl_->server = std::move(server);
    return bound;
}

void GatewayEmulator::stop() {
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server->shutdown();
    impl_->thread.join();
    std::lock_guard lock(impl_->mutex);
    impl_->acceptedBeforeStop = impl_->server->acceptedConnections();
    impl_->server.reset();
}

bool GatewayEmulator::running() const {
    return impl_->server != nullptr;
}

int GatewayEmulator::port() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->port;
}

std::string GatewayEmulator::baseUrl() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->baseUrl();
}

void GatewayEmulator::addAccount(Account account) {
    std::lock_guard lock(impl_->mutex);
    if (Account* existing = impl_->findAccount(account.login))
        *existing = std::move(account);
    else
        impl_->config.accounts.push_back(std::move(account));
}

std::optional<Account> GatewayEmulator::account(std::string_view login) const {
    std::lock_guard lock(impl_->mutex);
    const Account* found = impl_->findAccount(login);
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

std::vector<Account> GatewayEmulator::accounts() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->config.accounts;
}

void GatewayEmulator::setBalance(std::string_view login, long long balance) {
    std::lock_guard lock(impl_->mutex);
    if (Account* found = impl_->findAccount(login)) found->balance = balance;
}

void GatewayEmulator::setSenders(std::vector<std::string> senders) {
    std::lock_guard lock(impl_->mutex);
    impl_->config.senders = std::move(senders);
}

std::vector<std::string> GatewayEmulator::senders() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->config.senders;
}

void GatewayEmulator::setPrice(std::string price, int shopCode) {
    std::lock_guard lock(impl_->mutex);
    impl_->config.price = std::move(price);
    impl_->config.shopCode = shopCode;
}

void GatewayEmulator::setCommission(int percent) {
    std::lock_guard lock(impl_->mutex);
    impl_->config.commissionPercent = percent;
}

void GatewayEmulator::setFailingNumbers(std::vector<std::string> numbers) {
    std::lock_guard lock(impl_->mutex);
    impl_->config.failingNumbers = std::move(numbers);
}

void GatewayEmulator::setOverloaded(bool overloaded) {
    std::lock_guard lock(impl_->mutex);
    impl_->config.overloaded = overloaded;
}

void GatewayEmulator::failNext(int count, Fault fault) {
    if (count <= 0) return;
    std::lock_guard lock(impl_->mutex);
    impl_->faults.emplace_back(count, std::move(fault));
}

void GatewayEmulator::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

int GatewayEmulator::pendingFaults() const {
    std::lock_guard lock(impl_->mutex);
    int total = 0;
    for (const auto& [count, fault] : impl_->faults) total += count;
    return total;
}

std::vector<RecordedRequest> GatewayEmulator::requests() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> result;
    for (const auto& [id, record] : impl_->requests) result.push_back(record);
    return result;
}

std::vector<SentMessage> GatewayEmulator::messages() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->messages;
}

std::vector<Mail> GatewayEmulator::mails() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->mails;
}

void GatewayEmulator::clearRecord() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
    impl_->messages.clear();
    impl_->mails.clear();
    impl_->connectionBase =
        impl_->server ? impl_->server->acceptedConnections() : impl_->acceptedBeforeStop;
}

int GatewayEmulator::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    const int accepted =
        impl_->server ? impl_->server->acceptedConnections() : impl_->acceptedBeforeStop;
    return accepted - impl_->connectionBase;
}

}  // namespace pelikon::emulator
