// GatewayEmulator hands every call to its service (emulator_service.h). Without one (the
// program's module could not be opened) start() fails with the reason, as when it cannot
// listen, and everything else finds an emulator that holds nothing.
#include <stdexcept>

#include "emulator_service.h"

namespace pelikon::emulator {

// Holds either a service or the reason there is none. Each forwarding method tests the pointer
// first, so a missing service shows as an exception in start() and as empty results or ignored
// calls elsewhere.
struct GatewayEmulator::Impl {
    std::unique_ptr<Service> service;
    std::string failure;  // why there is no service
};

GatewayEmulator::GatewayEmulator(Config config) : impl_(std::make_unique<Impl>()) {
    // The reason is written straight into Impl, which therefore has to exist before the service is
    // opened.
    impl_->service = openService(std::move(config), impl_->failure);
}

// Defined here because unique_ptr can destroy Impl only where the type is complete. stop() copes
// with a missing service, so this also holds for an emulator that never opened one.
GatewayEmulator::~GatewayEmulator() {
    stop();
}

int GatewayEmulator::start(int port) {
    // The same exception type as a failed listen, so callers need one handler for both.
    if (!impl_->service) throw std::runtime_error(impl_->failure);
    return impl_->service->start(port);
}

void GatewayEmulator::stop() {
    if (impl_->service) impl_->service->stop();
}

// False both without a service and with one that has not been started or has been stopped.
bool GatewayEmulator::running() const {
    return impl_->service && impl_->service->running();
}

int GatewayEmulator::port() const {
    return impl_->service ? impl_->service->port() : 0;
}

// Empty without a service. A service that was never started still gives an address, with port 0.
std::string GatewayEmulator::baseUrl() const {
    return impl_->service ? impl_->service->baseUrl() : std::string();
}

// Without a service the account is dropped silently, and account() will not find it later.
void GatewayEmulator::addAccount(Account account) {
    if (impl_->service) impl_->service->addAccount(std::move(account));
}

// An empty result does not tell an unknown login from a missing service.
std::optional<Account> GatewayEmulator::account(std::string_view login) const {
    return impl_->service ? impl_->service->account(login) : std::nullopt;
}

std::vector<Account> GatewayEmulator::accounts() const {
    return impl_->service ? impl_->service->accounts() : std::vector<Account>();
}

void GatewayEmulator::setBalance(std::string_view login, long long balance) {
    if (impl_->service) impl_->service->setBalance(login, balance);
}

void GatewayEmulator::setSenders(std::vector<std::string> senders) {
    if (impl_->service) impl_->service->setSenders(std::move(senders));
}

std::vector<std::string> GatewayEmulator::senders() const {
    return impl_->service ? impl_->service->senders() : std::vector<std::string>();
}

void GatewayEmulator::setPrice(std::string price, int shopCode) {
    if (impl_->service) impl_->service->setPrice(std::move(price), shopCode);
}

void GatewayEmulator::setCommission(int percent) {
    if (impl_->service) impl_->service->setCommission(percent);
}

void GatewayEmulator::setFailingNumbers(std::vector<std::string> numbers) {
    if (impl_->service) impl_->service->setFailingNumbers(std::move(numbers));
}

void GatewayEmulator::setOverloaded(bool overloaded) {
    if (impl_->service) impl_->service->setOverloaded(overloaded);
}

// Without a service the fault is not kept, so pendingFaults() stays 0 after this call.
void GatewayEmulator::failNext(int count, Fault fault) {
    if (impl_->service) impl_->service->failNext(count, std::move(fault));
}

void GatewayEmulator::clearFaults() {
    if (impl_->service) impl_->service->clearFaults();
}

int GatewayEmulator::pendingFaults() const {
    return impl_->service ? impl_->service->pendingFaults() : 0;
}

// Returns copies taken at the moment of the call; requests that arrive later need another call.
std::vector<RecordedRequest> GatewayEmulator::requests() const {
    return impl_->service ? impl_->service->requests() : std::vector<RecordedRequest>();
}

std::vector<SentMessage> GatewayEmulator::messages() const {
    return impl_->service ? impl_->service->messages() : std::vector<SentMessage>();
}

std::vector<Mail> GatewayEmulator::mails() const {
    return impl_->service ? impl_->service->mails() : std::vector<Mail>();
}

void GatewayEmulator::clearRecord() {
    if (impl_->service) impl_->service->clearRecord();
}

int GatewayEmulator::connectionCount() const {
    return impl_->service ? impl_->service->connectionCount() : 0;
}

}  // namespace pelikon::emulator
