// A running emulator with two accounts and three senders, one per test.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "gateway-emulator/gateway_emulator.h"
#include "raw_http.h"

namespace pelikon::emulator::testing {

inline constexpr const char* kAnna = "anna@example.test";
inline constexpr const char* kAnnaPassword = "secret";
inline constexpr long long kAnnaBalance = 150;
inline constexpr const char* kBoris = "boris@example.test";
inline constexpr const char* kBorisPassword = "b-pass";
inline constexpr long long kBorisBalance = 20;
// The gateway gives this number as its whole reply to perev=1, without a sign-in, so tests use it
// as the simplest known answer.
inline constexpr int kCommission = 10;

// Tests compare replies with these values, so a change here shows up in their expected bodies. One
// sender has a Cyrillic name, to cover names outside ASCII.
inline Config fixtureConfig() {
    Config config;
    config.accounts = {{kAnna, kAnnaPassword, kAnnaBalance},
                       {kBoris, kBorisPassword, kBorisBalance}};
    config.senders = {"Alpha", "Бета", "Gamma"};
    config.price = "0.75";
    config.shopCode = 7;
    config.commissionPercent = kCommission;
    config.printMail = false;
    return config;
}

// GoogleTest builds a new object for each test, so faults, records and balances never pass from
// one test to another.
class EmulatorTest : public ::testing::Test {
  protected:
    void SetUp() override { port = gateway.start(); }

    HttpReply ask(std::string_view query) {
        return fetch(port, "/shlus/shlus.asp?" + std::string(query));
    }

    // Both values are percent-encoded, so a login with @ or & in it cannot break the query apart.
    std::string signInQuery(std::string_view login, std::string_view password) {
        return "login=" + encodeValue(login) + "&pasw=" + encodeValue(password);
    }

    // Waits until the emulator has recorded `count` requests; false if it never does.
    bool awaitRequests(std::size_t count) {
        // Polls every 2 ms, for up to 20 s on the steady clock, which changes to the system time
        // do not affect.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (gateway.requests().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    GatewayEmulator gateway{fixtureConfig()};
    int port = 0;
};

}  // namespace pelikon::emulator::testing
