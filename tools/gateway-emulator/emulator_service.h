// What stands behind a GatewayEmulator. The class hands every call to a Service: the emulator
// itself (makeService, gateway_emulator.cpp), linked into the tests, the benchmarks and
// pelikon-gateway, or the same from a module the program opens only for its demo, so that an
// ordinary start of Pelikon loads neither the HTTP server nor the TLS libraries it links.
#pragma once

#include <memory>
#include <string>

#include "gateway-emulator/gateway_emulator.h"

namespace pelikon::emulator {

// GatewayEmulator's members, one for one (see gateway_emulator.h).
class Service {
  public:
    virtual ~Service() = default;

    virtual int start(int port) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    virtual int port() const = 0;
    virtual std::string baseUrl() const = 0;

    virtual void addAccount(Account account) = 0;
    virtual std::optional<Account> account(std::string_view login) const = 0;
    virtual std::vector<Account> accounts() const = 0;
    virtual void setBalance(std::string_view login, long long balance) = 0;
    virtual void setSenders(std::vector<std::string> senders) = 0;
    virtual std::vector<std::string> senders() const = 0;
    virtual void setPrice(std::string price, int shopCode) = 0;
    virtual void setCommission(int percent) = 0;
    virtual void setFailingNumbers(std::vector<std::string> numbers) = 0;
    virtual void setOverloaded(bool overloaded) = 0;

    virtual void failNext(int count, Fault fault) = 0;
    virtual void clearFaults() = 0;
    virtual int pendingFaults() const = 0;

    virtual std::vector<RecordedRequest> requests() const = 0;
    virtual std::vector<SentMessage> messages() const = 0;
    virtual std::vector<Mail> mails() const = 0;
    virtual void clearRecord() = 0;
    virtual int connectionCount() const = 0;
};

// The emulator itself, serving with httplib.
std::unique_ptr<Service> makeService(Config config);

// The service a GatewayEmulator made now uses; null, with `failure` saying why, when there is
// none. Defined once per program: by pelikon_gateway_emulator (makeService in the process) or
// by pelikon_gateway_emulator_loader (the module's).
std::unique_ptr<Service> openService(Config config, std::string& failure);

// The module's entry point, found by this name: a new service that the caller owns.
inline constexpr char kModuleEntry[] = "pelikon_gateway_emulator_service";
using ModuleEntry = Service* (*)(Config* config);

}  // namespace pelikon::emulator
