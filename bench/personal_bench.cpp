// A personal message to a group of 1,000 contacts, as the program sends it: planned from the
// book, then one request per recipient through sendNow, each marked on its way in a real book in
// a temporary folder (waiting for the disk) before it leaves and recorded with its history row
// once accepted. Beside it the floor of any such send: the same 1,000
// request addresses, made beforehand, sent as bare requests on the same GatewayClient with
// nothing read from or written to the book. The two take turns round by round against the
// emulator inside the process, so both meet the same load. To tell the book's share from the
// gateway's, the history rows alone and sendEach without the book are timed beside.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "messaging/core/personal_message.h"
#include "messaging/core/recipients.h"
#include "messaging/core/send_now.h"
#include "summary_reporter.h"

namespace {

using namespace pelikon;
using Clock = std::chrono::steady_clock;

constexpr int kRecipients = 1000;
constexpr char kLogin[] = "demo@pelikon.example";
constexpr char kPassword[] = "demo";
const QString kTyped = QStringLiteral("{имя|Уважаемый клиент}, ваш заказ готов. Ждём вас!");

emulator::GatewayEmulator* server = nullptr;
GatewayClient* client = nullptr;
ContactBook* book = nullptr;
int groupId = 0;
QString base;

struct Figures {
    std::vector<double> personal;    // seconds per round: plan, sends, history rows
    std::vector<double> plain;       // the floor's rounds
    std::vector<double> rows;        // 1,000 history rows alone
    std::vector<double> unrecorded;  // sendEach alone: the plan's requests, no history row
    double plan = 0;                 // the last round's planning
};
Figures figures;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double best(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

Recipients groupRecipients() {
    if (!book->locate(groupId)) fail("the group is not in the book");
    const std::optional<Recipients> recipients = recipientsOfCurrentRow(*book);
    if (!recipients || recipients->count != kRecipients) fail("the group lost contacts");
    return *recipients;
}

SendOrder orderOfGroup() {
    return {groupRecipients(),
            kTyped,
            false,
            QString::fromLatin1(kLogin),
            QString::fromLatin1(kPassword),
            QStringLiteral("Pelikon")};
}

PersonalPlan plan(const SendOrder& order) {
    PersonalPlan planned = planPersonalSend(order);
    if (!planned.problem.isEmpty() || planned.parts.size() != std::size_t(kRecipients))
        fail("the personal send could not be planned");
    return planned;
}

// What the program does: the plan from the book, every request, every history row.
double personalRound() {
    server->clearRecord();
    const auto start = Clock::now();
    const SendOrder order = orderOfGroup();
    const PersonalPlan planned = plan(order);
    figures.plan = secondsSince(start);
    // Through the outbox, as the program sends: each request marked on its way before it
    // leaves, marked sent with its history row once accepted.
    const SendNowResult result = sendNow(*book, *client, base, order, planned.parts);
    const double seconds = secondsSince(start);
    if (result.run.sent != kRecipients) fail("a personal message was not accepted");
    return seconds;
}

// The same requests on the same client, their addresses made beforehand, the replies only
// checked for "ok".
double plainRound(const std::vector<QByteArray>& addresses) {
    server->clearRecord();
    const auto start = Clock::now();
    for (const QByteArray& address : addresses)
        if (client->request(address, GatewayClient::Delivery::AtMostOnce) != QLatin1String("ok"))
            fail("a bare send request was not accepted");
    return secondsSince(start);
}

// sendEach with nothing recorded: what the per-recipient run costs beside the bare requests.
double unrecordedRound(const PersonalPlan& planned) {
    server->clearRecord();
    const auto start = Clock::now();
    if (sendEach(*client, base, planned.parts, {}).sent != kRecipients)
        fail("a personal message was not accepted");
    return secondsSince(start);
}

// The book's share: the same 1,000 history rows, each its own commit, with no request.
double rowsRound(const PersonalPlan& planned) {
    const auto start = Clock::now();
    for (const SendPlan& part : planned.parts)
        book->appendHistory(part.recipients.caption, part.request.message, {});
    return secondsSince(start);
}

void BM_PersonalBesideFloor(benchmark::State& state) {
    const PersonalPlan planned = plan(orderOfGroup());
    std::vector<QByteArray> addresses;
    addresses.reserve(planned.parts.size());
    for (const SendPlan& part : planned.parts)
        addresses.push_back(sendRequestAddress(base, part.request));
    for (auto _ : state) {
        figures.plain.push_back(plainRound(addresses));
        const double personal = personalRound();
        figures.personal.push_back(personal);
        figures.rows.push_back(rowsRound(planned));
        figures.unrecorded.push_back(unrecordedRound(planned));
        state.SetIterationTime(personal);
    }
    state.counters["personal_ms"] = best(figures.personal) * 1e3;
    state.counters["plain_ms"] = best(figures.plain) * 1e3;
    state.counters["rows_ms"] = best(figures.rows) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    auto config = emulator::Config::demo();
    config.printMail = false;
    config.accounts = {{kLogin, kPassword, 1000000000LL}};
    emulator::GatewayEmulator emulator(config);
    emulator.start();
    server = &emulator;
    base = QString::fromStdString(emulator.baseUrl());

    QTemporaryDir dir;
    ContactBook contacts;
    contacts.open(dir.filePath(QStringLiteral("pelko.lst")));
    groupId = contacts.addGroup(QStringLiteral("Покупатели"));
    for (int i = 0; i < kRecipients; ++i)
        contacts.addContact(groupId,
                            i % 10 == 0 ? QString() : QStringLiteral("Покупатель %1").arg(i),
                            QStringLiteral("7900%1").arg(i, 7, 10, QChar(u'0')));
    contacts.reopenContacts();
    book = &contacts;

    GatewayClient gateway;
    client = &gateway;

    benchmark::RegisterBenchmark("PersonalBesideFloor", BM_PersonalBesideFloor)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(4.0);
    pelikon::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    emulator.stop();

    const double personal = best(figures.personal);
    const double plain = best(figures.plain);
    if (personal > 0 && plain > 0) {
        std::printf(
            "%d recipients, best round: %.0f ms personal (planning %.1f ms), %.0f ms bare "
            "requests, %.0f ms sendEach without history, %.0f ms history rows alone\n",
            kRecipients, personal * 1e3, figures.plan * 1e3, plain * 1e3,
            best(figures.unrecorded) * 1e3, best(figures.rows) * 1e3);
        std::printf(
            "median round: %.0f ms personal, %.0f ms bare requests, %.0f ms sendEach without "
            "history, %.0f ms history rows alone\n",
            median(figures.personal) * 1e3, median(figures.plain) * 1e3,
            median(figures.unrecorded) * 1e3, median(figures.rows) * 1e3);
        std::printf("personal send / bare requests ratio: %.2f (target <= 1.5)\n",
                    personal / plain);
    }
    return 0;
}
