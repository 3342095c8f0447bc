#pragma once

namespace pelikon {

class Account;
class ContactBook;
class GatewayClient;
struct ProgramProfile;
class SenderList;
class SettingsStore;
class ValuesInEffect;

// The process-wide objects: built once at start, before any window, and kept until the program
// ends. Every window receives this bundle; a window's own context holds only its callbacks.
// Named here only, so each window includes just what it uses.
struct ProgramObjects {
    SettingsStore& settings;
    ValuesInEffect& values;
    ContactBook& book;
    GatewayClient& gateway;
    SenderList& senders;
    const ProgramProfile& profile;
    // The program's account: login, password and the balance the sign-ins learn.
    Account& account;
};

}  // namespace pelikon
