// The service's rules: how the gateway answers each query, over its in-memory accounts. Nothing
// here knows about sockets or HTTP, so the rules can be exercised directly.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator {

// What the gateway knows and what it has done: accounts and settings, accepted sends, mail.
struct GatewayState {
    explicit GatewayState(Config c) : config(std::move(c)), rng(std::random_device{}()) {}

    Config config;
    std::vector<SentMessage> messages;
    std::vector<Mail> mails;  // in the order written; printing them is up to the caller
    std::mt19937 rng;         // passwords for new accounts

    Account* findAccount(std::string_view login);
    void putAccount(Account account);  // replaces an account with the same login
};

// The gateway's answer to a query, as UTF-8 text. Queries are told apart by their first key;
// what they change (balances, new accounts, messages, mail) goes into `state`.
std::string answerQuery(GatewayState& state, const std::vector<Param>& params);

// Digits only: no sign, no spaces; leading zeros are fine ("0150" is 150).
std::optional<long long> wholeNumber(std::string_view text);
// Items between separators; empty items are skipped.
std::vector<std::string> splitList(std::string_view text, char separator);

const Param* findParam(const std::vector<Param>& params, std::string_view key);
std::string valueOf(const std::vector<Param>& params, std::string_view key);  // "" when absent

}  // namespace pelikon::emulator
