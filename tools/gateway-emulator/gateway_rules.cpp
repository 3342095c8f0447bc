#include "gateway_rules.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace pelikon::emulator {
namespace {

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

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) result += separator;
        result += items[i];
    }
    return result;
}

std::string newPassword(std::mt19937& rng) {
    static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string password;
    for (int i = 0; i < 8; ++i) password.push_back(kAlphabet[pick(rng)]);
    return password;
}

std::string signIn(GatewayState& state, const std::string& login, const std::string& password) {
    const Account* account = state.findAccount(login);
    if (account == nullptr || account->password != password) return "err1";
    return std::to_string(account->balance);
}

std::string registration(GatewayState& state, const std::string& email) {
    if (email.empty()) return "err";
    if (state.findAccount(email) != nullptr) return "err1";
    Account account{email, newPassword(state.rng), 0};
    state.config.accounts.push_back(account);
    state.mails.push_back(
        {email, "Pelikon: регистрация",
         "Вы зарегистрированы в Pelikon.\nЛогин: " + email + "\nПароль: " + account.password});
    return "ok";
}

std::string recovery(GatewayState& state, const std::string& email) {
    const Account* account = state.findAccount(email);
    if (account == nullptr) return "err1";
    state.mails.push_back({email, "Pelikon: восстановление пароля",
                           "Логин: " + email + "\nПароль: " + account->password});
    return "ok";
}

// What the gateway keeps back of `amount` at `percent`, rounded down: between none and all of
// it, whatever percentage a seed or a test sets. Split at hundreds so that no product leaves the
// range, as the amount may take eighteen digits.
long long commissionOf(long long amount, int percent) {
    const long long p = std::clamp(percent, 0, 100);
    return amount / 100 * p + amount % 100 * p / 100;
}

// The payer is charged the amount; the commission comes out of what the recipient gets, which
// is why the client checks the balance against the amount alone.
std::string transfer(GatewayState& state, const std::vector<Param>& params) {
    Account* from = state.findAccount(valueOf(params, "log1"));
    if (from == nullptr || from->password != valueOf(params, "pas1")) return "err2";
    Account* to = state.findAccount(valueOf(params, "log2"));
    if (to == nullptr) return "err1";
    const std::optional<long long> amount = wholeNumber(valueOf(params, "sumb"));
    if (!amount || *amount == 0) return "err";
    if (from->balance < *amount) return "err0";
    const long long received = *amount - commissionOf(*amount, state.config.commissionPercent);
    // A recipient whose balance cannot hold what it receives (a seed may give it nearly the
    // largest balance there is) turns the transfer away before anything moves.
    if (to != from && to->balance > std::numeric_limits<long long>::max() - received) return "err";
    from->balance -= *amount;
    to->balance += received;
    return "ok";
}

std::string send(GatewayState& state, const std::vector<Param>& params) {
    // An overloaded gateway turns the request away before looking at it.
    if (state.config.overloaded) return "err3";
    Account* account = state.findAccount(valueOf(params, "logn"));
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
    const std::vector<std::string>& failing = state.config.failingNumbers;
    for (const std::string& number : numbers) {
        const bool fails = std::find(failing.begin(), failing.end(), number) != failing.end();
        (fails ? message.failedNumbers : message.numbers).push_back(number);
    }
    if (message.failedNumbers.empty()) {
        message.smsCount = *count;
        account->balance -= *count;
        state.messages.push_back(std::move(message));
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
    if (!message.numbers.empty()) state.messages.push_back(std::move(message));
    return detail + ".";
}

}  // namespace

Config Config::demo() {
    Config config;
    config.accounts = {{"demo@pelikon.example", "demo", 100}};
    config.senders = {"Pelikon", "Info", "SMS"};
    return config;
}

Account* GatewayState::findAccount(std::string_view login) {
    for (Account& a : config.accounts)
        if (a.login == login) return &a;
    return nullptr;
}

void GatewayState::putAccount(Account account) {
    if (Account* existing = findAccount(account.login))
        *existing = std::move(account);
    else
        config.accounts.push_back(std::move(account));
}

std::string answerQuery(GatewayState& state, const std::vector<Param>& params) {
    if (params.empty()) return "err";
    const std::string& query = params.front().key;
    if (query == "login") return signIn(state, valueOf(params, "login"), valueOf(params, "pasw"));
    if (query == "ot") return join(state.config.senders, "|");
    if (query == "reg") return registration(state, valueOf(params, "reg"));
    if (query == "email") return recovery(state, valueOf(params, "email"));
    if (query == "perev") return std::to_string(state.config.commissionPercent);
    if (query == "log1") return transfer(state, params);
    if (query == "price") return state.config.price + "|" + std::to_string(state.config.shopCode);
    if (query == "logn") return send(state, params);
    return "err";
}

std::optional<long long> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return value;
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

const Param* findParam(const std::vector<Param>& params, std::string_view key) {
    for (const Param& p : params)
        if (p.key == key) return &p;
    return nullptr;
}

std::string valueOf(const std::vector<Param>& params, std::string_view key) {
    const Param* p = findParam(params, key);
    return p != nullptr ? p->value : std::string();
}

}  // namespace pelikon::emulator
