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
// The keyword's case does not matter and blanks inside the braces are dropped ("{ Имя | клиент }"
// is "{имя|клиент}"). A "{" is a placeholder's only when a "}" follows it before any other "{":
// a brace without its pair stays in the text as it is; "{}" is an unknown placeholder.
struct PersonalTextCheck {
    bool personal = false;  // holds at least one name placeholder
    QString problem;        // an unknown placeholder, in Russian; empty when the text is fine
};
PersonalTextCheck checkPersonalText(const QString& typed);

// `typed` with every name placeholder replaced by `name` (or the placeholder's fallback when
// `name` is empty; nothing when it has none). Text outside placeholders, unknown ones included,
// is left exactly as it is.
QString fillPersonalText(const QString& typed, const QString& name);

// The name a personal text greets `person` by: the contact's name without surrounding blanks,
// or empty when there is none. A name that is only a phone number (an import names a contact
// without a name by its number) is no name.
QString personalName(const Recipient& person);

// A personal send worked out before anything leaves: one plan per recipient, in recipient order,
// each addressed to that one number with the text filled with that recipient's name and counted
// on its own length, its caption as a single contact's ("NAME (+TEL)", "+TEL" without a name).
// The recipients are `order.recipients.people`; recipients made without them are taken from
// `numbers`, nameless.
struct PersonalPlan {
    std::vector<SendPlan> parts;
    qint64 smsTotal = 0;  // summed over every recipient's own text
    int repeats = 0;      // numbers written more than once among the recipients, sent once
    int stopped = 0;      // numbers left out as on the stop list
    QString problem;      // why it cannot be sent (unknown placeholder, a name missing with no
                          // fallback); parts are empty then
};
PersonalPlan planPersonalSend(const SendOrder& order);

// What a send of `typed` to `recipients` costs in SMS, as the send dialog counts it while the
// user types and as the preview tells it. A text naming its recipient is filled for each of
// them and each copy is counted on its own length (the plan's count, without making the plan);
// any other text, and a personal one that cannot go as it stands, is counted by the one rule:
// recipients × the SMS of the text.
qint64 smsTotalOf(const Recipients& recipients, const QString& typed, bool translit);

// Sends `parts` one after another through submitSend. Before each request `beforeSend(i)` runs
// (an exception from it stops the run before that request leaves); after an accepted one
// `queued(i)` records it (an exception from it stops the run too, that part already sent).
// Stops at the first reply that is not "ok" (err0, err1, err2, err3, a lost reply or none) and
// when `progress(done, total)` returns false (a cancel, checked before each request; it is told
// (total, total) once all went, its answer ignored then). What was sent stays recorded. Every
// part's request is made before the first leaves, so a letter Windows-1251 cannot carry raises
// Error with nothing sent. Each hook may be left empty.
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
