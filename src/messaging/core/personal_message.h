#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "messaging/core/send_operation.h"
#include "messaging/core/send_request.h"

namespace pelikon {

class GatewayClient;

// Placeholders a personal text may hold: "{имя}" and "{name}" stand for the recipient's name,
// "{имя|клиент}" (or "{name|client}") for the name or, when the contact has none, the text after
// the bar. Any other "{…}" is a mistake the user is told about before anything is sent.
struct PersonalTextCheck {
    bool personal = false;  // holds at least one name placeholder
    QString problem;        // an unknown placeholder, in Russian; empty when the text is fine
};
PersonalTextCheck checkPersonalText(const QString& typed);

// `typed` with every name placeholder replaced by `name` (or the placeholder's fallback when
// `name` is empty). Text outside placeholders is left exactly as it is.
QString fillPersonalText(const QString& typed, const QString& name);

// A personal send worked out before anything leaves: one plan per recipient, in recipient order,
// each addressed to that one number with the text filled with that recipient's name and counted
// on its own length, its caption as a single contact's ("NAME (+TEL)").
struct PersonalPlan {
    std::vector<SendPlan> parts;
    qint64 smsTotal = 0;  // summed over every recipient's own text
    QString problem;      // why it cannot be sent (unknown placeholder, a name missing with no
                          // fallback); parts are empty then
};
PersonalPlan planPersonalSend(const SendOrder& order);

// Sends `parts` one after another through submitSend. Before each request `beforeSend(i)` runs
// (an exception from it stops the run before that request leaves); after an accepted one
// `queued(i)` records it. Stops at the first reply that is not "ok" (err0, err1, err2, err3, a
// lost reply or none) and when `progress(done, total)` returns false (a cancel, checked before
// each request). What was sent stays recorded.
struct EachSendHooks {
    std::function<void(int index)> beforeSend;
    std::function<void(int index)> queued;
    std::function<bool(int done, int total)> progress;
};
struct EachSendResult {
    int sent = 0;                        // parts accepted, from the first on
    std::optional<SendOutcome> stopped;  // the reply that stopped the run, none when all went
    bool cancelled = false;
};
EachSendResult sendEach(GatewayClient& client, const QString& base,
                        const std::vector<SendPlan>& parts, const EachSendHooks& hooks);

}  // namespace pelikon
