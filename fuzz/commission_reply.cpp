// The commission reply: any reply but an empty one is the percentage exactly as it came,
// never trimmed nor read as a number, and shown with "%" after it; an empty one is no reply.
#include "base/windows1251.h"
#include "fuzz_support.h"
#include "gateway/core/commission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const CommissionOutcome outcome = interpretCommissionReply(reply);
    if (reply.isEmpty()) {
        FUZZ_CHECK(outcome.kind == CommissionOutcome::NoReply && outcome.percent.isEmpty() &&
                   !outcome.message.isEmpty());
    } else {
        FUZZ_CHECK(outcome.kind == CommissionOutcome::Known && outcome.percent == reply &&
                   outcome.message.isEmpty());
    }
    FUZZ_CHECK(commissionText(outcome.percent) == outcome.percent + u'%');
    return 0;
}
