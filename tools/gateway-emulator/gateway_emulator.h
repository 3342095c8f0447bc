// An in-process stand-in for the SMS gateway: serves the gateway page on 127.0.0.1 over real
// HTTP, keeps its accounts in memory, records what it receives and can misbehave on demand.
// Every text in this interface is UTF-8; the wire side speaks Windows-1251.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelikon::emulator {

struct Account {
    std::string login;  // an e-mail address
    std::string password;
    long long balance = 0;  // in messages
};

struct Mail {
    std::string to;
    std::string subject;
    std::string body;
};

struct Config {
    std::vector<Account> accounts;
    std::vector<std::string> senders;  // in the order the sender-names reply lists them
    std::string price = "1.50";        // sent as written
    int shopCode = 345;
    int commissionPercent = 5;  // kept back from what the recipient of a transfer gets
    std::vector<std::string> failingNumbers;  // a send to one of these answers "err2"
    bool overloaded = false;                  // every send answers "err3"
    bool printMail = true;                 // the mail the gateway would send goes to stdout as well
    bool logRequests = false;              // one line per request on stdout
    std::chrono::seconds idleTimeout{30};  // an idle kept-alive connection is closed after this
    // Told of each mail the gateway writes, on the server's thread, before the reply goes out.
    std::function<void(const Mail&)> onMail;

    // The demo account demo@pelikon.example (password demo, 100 messages) and the senders
    // Pelikon, Info and SMS.
    static Config demo();
};

// A misbehaviour for one request to the gateway page.
enum class FaultKind {
    Status,      // a non-2xx status (500 unless told otherwise) with a short body
    Drop,        // the connection is closed without a response
    AcceptDrop,  // the request is carried out as usual (a send charged and recorded), then the
                 // connection is closed without a response: a reply lost on the way back
    Stall,       // nothing is sent for a while, then the normal reply; forever: until stop()
    Redirect,    // 302 with Set-Cookie, through a chain of hops that ends at the normal reply
    Body,        // 200 with the given bytes as the body, whatever they are
    Truncated,   // Content-Length of the whole body, but only its first bytes, then a close
    Drip,        // 200 with the normal reply or the given bytes, one byte after each pause
    Endless,     // 200 and a body without end, until the client goes away or stop()
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int status = 500;
    std::chrono::milliseconds stall{0};  // 0: until stop()
    int hops = 1;                        // redirects before the normal reply
    std::string location;                // fixed Location for a single redirect instead
    std::string cookie = "emulator-session=1";
    std::string body;      // raw bytes on the wire (Body, Truncated, Drip with ownBody)
    std::size_t sent = 0;  // Truncated: how many body bytes actually go out
    std::chrono::milliseconds every{0};  // Drip: the pause before each byte
    bool ownBody = false;                // Drip: `body` instead of the normal reply
    // When set, the fault waits for a request whose query starts with this key ("log1" for a
    // transfer); requests of other queries pass it by and meet the faults behind it neither.
    std::string onlyFor;

    static Fault httpStatus(int code = 500);
    static Fault drop();
    static Fault acceptThenDrop();
    static Fault stallFor(std::chrono::milliseconds duration);
    static Fault stallUntilStop();
    static Fault redirect(int hops, std::string cookie = "emulator-session=1");
    static Fault redirectTo(std::string location, std::string cookie = "emulator-session=1");
    static Fault fixedBody(std::string bytes);
    static Fault truncated(std::string body, std::size_t sent);
    static Fault drip(std::chrono::milliseconds every);  // the normal reply
    static Fault drip(std::chrono::milliseconds every, std::string bytes);
    static Fault endless();
    // This fault for `queryKey` requests only (see onlyFor).
    Fault forQuery(std::string queryKey) const;
};

struct Header {
    std::string name;
    std::string value;
    bool operator==(const Header&) const = default;
};

struct Param {
    std::string key;
    std::string value;  // percent-decoded, then read as Windows-1251
    std::string bytes;  // percent-decoded bytes as they arrived
    bool operator==(const Param&) const = default;
};

struct RecordedRequest {
    std::string requestLine;  // exactly as received, without its line end
    std::string method;
    std::string target;  // raw, undecoded
    std::string version;
    std::vector<Header> headers;  // in received order
    std::string path;             // the target up to "?"
    std::vector<Param> params;
    int remotePort = 0;
    int connection = 0;  // 1 for the first connection accepted since start()
    std::optional<FaultKind> fault;
    int status = 0;     // 0: no response went out (dropped, stalled until stop)
    std::string reply;  // body bytes as sent so far (none kept of an endless body)

    std::optional<std::string> param(std::string_view key) const;
    std::optional<std::string> header(std::string_view name) const;  // case-insensitive
};

struct SentMessage {
    std::string login;
    std::string sender;
    std::vector<std::string> numbers;  // the numbers it went to
    std::vector<std::string> failedNumbers;
    std::string text;        // with the client's "*1" and "*2" turned back into "?" and "="
    std::string wireText;    // as it arrived
    long long smsCount = 0;  // what the account was charged
};

class GatewayEmulator {
  public:
    explicit GatewayEmulator(Config config = {});
    ~GatewayEmulator();
    GatewayEmulator(const GatewayEmulator&) = delete;
    GatewayEmulator& operator=(const GatewayEmulator&) = delete;

    // Serves on a background thread; port 0 picks a free one. Returns the port; throws
    // std::runtime_error when it cannot listen.
    int start(int port = 0);
    // Closes every connection, also those a stalled, dripping or endless reply holds. Safe to
    // call twice.
    void stop();
    bool running() const;
    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    void addAccount(Account account);  // replaces an account with the same login
    std::optional<Account> account(std::string_view login) const;
    std::vector<Account> accounts() const;
    void setBalance(std::string_view login, long long balance);
    void setSenders(std::vector<std::string> senders);
    std::vector<std::string> senders() const;
    void setPrice(std::string price, int shopCode);
    void setCommission(int percent);
    void setFailingNumbers(std::vector<std::string> numbers);
    void setOverloaded(bool overloaded);

    // The next `count` requests to the gateway page meet this fault, after any queued before.
    void failNext(int count, Fault fault);
    void clearFaults();
    int pendingFaults() const;

    std::vector<RecordedRequest> requests() const;  // gateway traffic only, not the admin path
    std::vector<SentMessage> messages() const;
    std::vector<Mail> mails() const;
    void clearRecord();
    int connectionCount() const;  // accepted since start() or the last clearRecord()

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Seed file: "key = value" lines, "#" comments; see README.md. Throws std::invalid_argument.
Config parseSeed(std::string_view text, Config base = {});
Config loadSeedFile(const std::string& path, Config base = {});

// "LOGIN:PASSWORD:BALANCE"; the password may hold ":". Throws std::invalid_argument.
Account parseAccount(std::string_view text);

struct CommandLine {
    int port = 0;
    Config config;
    bool help = false;
};
// Options after the program name. Throws std::invalid_argument with a message for the user.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace pelikon::emulator
