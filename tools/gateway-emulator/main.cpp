// pelikon-gateway: the gateway emulator as a program, for demos and scripted tests.
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <stdexcept>

#include "gateway-emulator/gateway_emulator.h"

using namespace pelikon::emulator;

int main(int argc, char** argv) {
    CommandLine options;
    try {
        options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "pelikon-gateway: " << e.what() << "\n" << usage();
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }

    // Blocked before any thread starts, so every server thread inherits the mask and the
    // signals reach only the sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    GatewayEmulator gateway(options.config);
    try {
        gateway.start(options.port);
    } catch (const std::runtime_error& e) {
        std::cerr << "pelikon-gateway: " << e.what() << "\n";
        return 1;
    }
    for (const Account& account : gateway.accounts())
        std::cout << "account " << account.login << " (password " << account.password << ", "
                  << account.balance << " messages)\n";
    std::cout << "pelikon-gateway listening on " << gateway.baseUrl() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    std::cout << "pelikon-gateway stopping" << std::endl;
    gateway.stop();
    return 0;
}
