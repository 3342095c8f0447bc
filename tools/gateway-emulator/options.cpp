// Seed files and command-line options of the gateway emulator.
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator {
namespace {

// Strips '\r' as well as blanks: parseSeed cuts lines at '\n' only, so a CR LF file leaves the
// '\r' at the end of each line.
std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Accepts the text only if from_chars consumes all of it: "12a" stops early and " 5" or "+5" does
// not start a number, so each is refused, as is a value too large for long long. A leading minus
// is read as a sign. `what` names the setting in the message.
long long integer(std::string_view text, std::string_view what) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(std::string(what) + " must be a whole number, not '" +
                                    std::string(text) + "'");
    return value;
}

// A setting kept as an int: a number beyond its range is refused rather than cut short.
int intSetting(std::string_view text, std::string_view what) {
    // Read in the wider type first, so that 3000000000 gets as far as the range check and is
    // reported as out of range instead of wrapping in the cast below.
    const long long value = integer(text, what);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw std::invalid_argument(std::string(what) + " is out of range: '" + std::string(text) +
                                    "'");
    return int(value);
}

// The spellings are matched exactly, so "Yes" or "ON" is refused.
bool yesNo(std::string_view text, std::string_view what) {
    if (text == "yes" || text == "true" || text == "1" || text == "on") return true;
    if (text == "no" || text == "false" || text == "0" || text == "off") return false;
    throw std::invalid_argument(std::string(what) + " must be yes or no");
}

// One setting, shared by seed lines and options; false when the key is unknown.
bool apply(Config& config, std::string_view key, std::string_view value) {
    // Accounts, senders and failing numbers append, so repeating the key adds another entry in the
    // order given. The remaining keys overwrite, so the last one read wins. A value that does not
    // parse throws; false is kept for an unknown key, because the two callers word that error
    // differently.
    if (key == "account") {
        config.accounts.push_back(parseAccount(value));
    } else if (key == "sender") {
        // Reached by "sender =" in a seed and by "--sender=" on the command line.
        if (value.empty()) throw std::invalid_argument("a sender name cannot be empty");
        config.senders.emplace_back(value);
    } else if (key == "price") {
        // Kept as text rather than a number, so "1.50" keeps its trailing zero.
        config.price = std::string(value);
    } else if (key == "shop-code") {
        config.shopCode = intSetting(value, key);
    } else if (key == "commission") {
        config.commissionPercent = intSetting(value, key);
    } else if (key == "failing-number") {
        config.failingNumbers.emplace_back(value);
    } else if (key == "overloaded") {
        config.overloaded = yesNo(value, key);
    } else if (key == "idle-timeout") {
        config.idleTimeout = std::chrono::seconds(integer(value, key));
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Splits at the first and the last colon, so the password may contain colons itself: "ann:a:b:50"
// gives login "ann", password "a:b" and balance 50. With fewer than two colons, or an empty login,
// it throws; an empty password is accepted.
Account parseAccount(std::string_view text) {
    const std::size_t first = text.find(':');
    const std::size_t last = text.rfind(':');
    if (first == std::string_view::npos || first == last || first == 0)
        throw std::invalid_argument("an account is LOGIN:PASSWORD:BALANCE, not '" +
                                    std::string(text) + "'");
    return Account{std::string(text.substr(0, first)),
                   std::string(text.substr(first + 1, last - first - 1)),
                   integer(text.substr(last + 1), "the balance")};
}

// Applies the lines on top of `base`, which is taken by value and returned: lists grow, single
// settings are replaced. The first bad line throws, and the caller then gets no partly changed
// Config.
Config parseSeed(std::string_view text, Config base) {
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // When there is no '\n' left, `end` is npos and substr takes the rest, so a last line
        // without a newline is still read.
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the one an editor shows. Only a '#' that opens the line starts a comment; later in the
        // line it belongs to the value.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // The first '=' divides the line, so "sender = A=B" sets the sender "A=B".
        const std::size_t eq = line.find('=');
        const std::string where = "seed line " + std::to_string(lineNumber) + ": ";
        if (eq == std::string_view::npos)
            throw std::invalid_argument(where + "expected 'key = value'");
        const std::string_view key = trimmed(line.substr(0, eq));
        try {
            if (!apply(base, key, trimmed(line.substr(eq + 1))))
                throw std::invalid_argument("unknown key '" + std::string(key) + "'");
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(where + e.what());
        }
    }
    return base;
}

// An unreadable file throws the same exception type as a bad setting, so main reports both in the
// same way. An empty file returns `base` unchanged.
Config loadSeedFile(const std::string& path, Config base) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::invalid_argument("cannot read the seed file " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parseSeed(text.str(), std::move(base));
}

// Works from left to right, so order matters: a single setting after --seed overrides the file,
// and one before it is overridden by the file. Throws std::invalid_argument on the first bad
// argument, even if --help came earlier, since --help only sets a flag and the loop goes on.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    // Set before the loop so that --quiet can turn it off.
    result.config.logRequests = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            continue;
        }
        if (arg == "--quiet") {
            result.config.logRequests = false;
            continue;
        }
        // The bare flag takes no value and must be caught before the code below would consume the
        // next argument as one. "--overloaded=no" does not match here and goes through apply.
        if (arg == "--overloaded") {
            result.config.overloaded = true;
            continue;
        }
        if (!arg.starts_with("--")) throw std::invalid_argument("unexpected '" + args[i] + "'");
        arg.remove_prefix(2);
        // Both views point into `args`, which outlives the loop, so nothing is copied until a
        // setting is stored.
        std::string_view key = arg, value;
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            key = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, which lets "--commission -5" pass
            // a negative number. The increment keeps the loop from reading the value again as an
            // option.
            value = args[++i];
        } else {
            throw std::invalid_argument("--" + std::string(key) + " needs a value");
        }
        // "port" and "seed" are handled here and are unknown to apply, so a seed file can neither
        // choose the port nor load another seed file.
        if (key == "port") {
            const long long port = integer(value, "--port");
            if (port < 0 || port > 65535) throw std::invalid_argument("--port is out of range");
            result.port = int(port);
        } else if (key == "seed") {
            // Passes in the settings gathered so far, so accounts and senders given before --seed
            // are kept and the file's are added after them.
            result.config = loadSeedFile(std::string(value), std::move(result.config));
        } else if (!apply(result.config, key, value)) {
            throw std::invalid_argument("unknown option --" + std::string(key));
        }
    }
    // Without any account or sender the emulator would be useless for a demo.
    const Config demo = Config::demo();
    // Filled in after the loop and separately for each list: with only --account given, the demo
    // senders are still added, but the demo account is not.
    if (result.config.accounts.empty()) result.config.accounts = demo.accounts;
    if (result.config.senders.empty()) result.config.senders = demo.senders;
    return result;
}

// The demo account and senders are written out in this text, while parseCommandLine takes them
// from Config::demo(), so a change there needs the same change here.
std::string usage() {
    return "usage: pelikon-gateway [options]\n"
           "  --port N               listen on 127.0.0.1:N (default: a free port)\n"
           "  --seed FILE            read settings from FILE (see README.md)\n"
           "  --account L:P:B        an account: login, password, balance (repeatable)\n"
           "  --sender NAME          a sender name, in list order (repeatable)\n"
           "  --price TEXT           price of one message as sent (default 1.50)\n"
           "  --shop-code N          shop code of the price reply (default 345)\n"
           "  --commission N         transfer commission in percent (default 5)\n"
           "  --failing-number N     sends to N fail with err2 (repeatable)\n"
           "  --overloaded           every send answers err3\n"
           "  --idle-timeout S       close idle kept-alive connections after S seconds\n"
           "  --quiet                no line per request\n"
           "  --help                 this text\n"
           "Without accounts or senders: demo@pelikon.example / demo / 100 and\n"
           "the senders Pelikon, Info, SMS.\n";
}

}  // namespace pelikon::emulator
