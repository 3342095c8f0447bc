// Sequential sign-ins against the gateway emulator on loopback, beside a minimal loop of plain
// libcurl requests with one reused handle, in the same run. The two alternate round by round.
// Ours runs twice: on the application's thread, where each slow attempt hands over to the
// client's worker thread while the interface waits, and on a thread of its own, where attempts
// run in place; the difference is the price of keeping the windows painting.
// Loopback timing on a shared two-core machine swings by half depending on where the client's
// and the emulator's threads land, so the ratio compares each side's best round (its cost with
// the least interference); the medians are printed beside it.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSignIns = 100;
// Each sign-in is the sign-in request and the sender-names request.
constexpr int kRequests = kSignIns * 2;

pelikon::emulator::GatewayEmulator* server = nullptr;

struct Figures {
    double oursPerRequest = 0;  // microseconds, best round
    double inPlacePerRequest = 0;
    double plainPerRequest = 0;
    double oursMedian = 0;
    double inPlaceMedian = 0;
    double plainMedian = 0;
    int connections = 0;  // during one round of ours
    int plainConnections = 0;
};
Figures figures;

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double best(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// One round of 100 sign-ins through the program's own client, on a client of its own.
double oursRound(benchmark::State& state, const pelikon::SettingsStore& settings) {
    pelikon::SenderList senders;
    const pelikon::SignInView view{[](const QString&, int) {}, [](const QString&) {},
                                   [](const QString&) {}};
    const QString base = QString::fromStdString(server->baseUrl());
    server->clearRecord();
    const auto start = Clock::now();
    pelikon::GatewayClient client;
    for (int i = 0; i < kSignIns; ++i) {
        if (pelikon::SignIn(client, base, QStringLiteral("demo@pelikon.example"),
                            QStringLiteral("demo"), settings.Read(pelikon::settings::kSender),
                            senders, view) < 0)
            state.SkipWithError("sign-in failed");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.connections = server->connectionCount();
    return seconds;
}

// The same round on a thread other than the application's, where attempts run in place.
double inPlaceRound(benchmark::State& state, const pelikon::SettingsStore& settings) {
    double seconds = 0;
    std::thread round([&] { seconds = oursRound(state, settings); });
    round.join();
    return seconds;
}

// The same 200 requests, byte for byte on the wire, as bare libcurl calls on one handle: no
// retries, cookies, redirects, decoding or sign-in around them, the body thrown away.
double plainRound(benchmark::State& state, curl_slist* headers) {
    const std::string base = server->baseUrl();
    const std::string signIn = base + "/shlus/shlus.asp?login=demo%40pelikon.example&pasw=demo";
    const std::string senders = base + "/shlus/shlus.asp?ot=1";
    server->clearRecord();
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    for (int i = 0; i < kSignIns; ++i) {
        for (const std::string* url : {&signIn, &senders}) {
            curl_easy_setopt(curl, CURLOPT_URL, url->c_str());
            if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("request failed");
        }
    }
    curl_easy_cleanup(curl);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.plainConnections = server->connectionCount();
    return seconds;
}

void BM_SignInsBesidePlainCurl(benchmark::State& state) {
    const pelikon::SettingsStore settings;
    curl_slist* headers = nullptr;
    for (const char* header :
         {"Connection: keep-alive", "Content-Type: text/html", "Accept: text/html, */*",
          "User-Agent: Mozilla/3.0 (compatible; Indy Library)"})
        headers = curl_slist_append(headers, header);

    std::vector<double> ours, inPlace, plain;
    for (auto _ : state) {
        plain.push_back(plainRound(state, headers));
        ours.push_back(oursRound(state, settings));
        inPlace.push_back(inPlaceRound(state, settings));
    }
    curl_slist_free_all(headers);

    figures.oursPerRequest = best(ours) / kRequests * 1e6;
    figures.inPlacePerRequest = best(inPlace) / kRequests * 1e6;
    figures.plainPerRequest = best(plain) / kRequests * 1e6;
    figures.oursMedian = median(ours) / kRequests * 1e6;
    figures.inPlaceMedian = median(inPlace) / kRequests * 1e6;
    figures.plainMedian = median(plain) / kRequests * 1e6;
    state.counters["ours_us"] = figures.oursPerRequest;
    state.counters["in_place_us"] = figures.inPlacePerRequest;
    state.counters["plain_us"] = figures.plainPerRequest;
    state.counters["connections"] = figures.connections;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Settings go to a private folder, so the run never touches the user's own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    auto config = pelikon::emulator::Config::demo();
    config.printMail = false;
    pelikon::emulator::GatewayEmulator emulator(config);
    emulator.start();
    server = &emulator;

    benchmark::RegisterBenchmark("SignInsBesidePlainCurl", BM_SignInsBesidePlainCurl)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(4.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    emulator.stop();

    std::printf("connections for %d sign-ins: %d (target 1); plain libcurl: %d\n", kSignIns,
                figures.connections, figures.plainConnections);
    if (figures.plainPerRequest > 0) {
        std::printf(
            "time per request, best round: %.1f us ours, %.1f us ours in place, %.1f us plain "
            "libcurl\n",
            figures.oursPerRequest, figures.inPlacePerRequest, figures.plainPerRequest);
        std::printf(
            "time per request, median round: %.1f us ours, %.1f us ours in place, %.1f us plain "
            "libcurl\n",
            figures.oursMedian, figures.inPlaceMedian, figures.plainMedian);
        std::printf("ours in place / plain libcurl ratio: %.2f (target <= 1.2)\n",
                    figures.inPlacePerRequest / figures.plainPerRequest);
        std::printf("ours on the application thread / plain libcurl ratio: %.2f\n",
                    figures.oursPerRequest / figures.plainPerRequest);
    }
    return 0;
}
