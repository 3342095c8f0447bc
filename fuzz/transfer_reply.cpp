// The transfer reply: "ok" and "err1", compared whole and case-sensitively, are the only
// replies with a meaning of their own. The input's lines also make a transfer request, which
// the emulator's reader must get back value for value (or the client refuses to write it),
// and whose amount the dialog reads as a whole number in the int range before it checks the
// minimum.
#include "fuzz_support.h"
#include "gateway/core/number_text.h"
#include "gateway/core/transfer.h"
#include "pelikon/build_config.h"
#include "query_readback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const TransferResult result = interpretTransferReply(reply);
    const TransferResult expected = reply == u"ok"     ? TransferResult::Done
                                    : reply == u"err1" ? TransferResult::NoSuchRecipient
                                                       : TransferResult::Other;
    FUZZ_CHECK(result == expected);

    const QStringList lines = fuzz::linesOf(reply, 4);
    const TransferRequest request{lines[0], lines[1], lines[2], lines[3]};
    fuzz::checkRequest({{"log1", request.payer},
                        {"pas1", request.password},
                        {"log2", request.recipient},
                        {"sumb", request.amount}},
                       [&] { return transferRequestAddress(fuzz::kBase, request); });

    const std::optional<int> amount = wholeNumber(request.amount);
    FUZZ_CHECK(amount == fuzz::expectedWholeNumber(request.amount));
    if (amount) {
        const bool service = request.payer == QString::fromUtf8(build::kServiceAccount);
        FUZZ_CHECK(transferAmountAllowed(*amount, request.payer) ==
                   (service || *amount >= kMinimumTransfer));
    }
    return 0;
}
