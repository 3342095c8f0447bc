// The password recovery reply: "ok" says the password is mailed, "err1" that no account has
// the address, an empty reply is no reply (with the warning icon), anything else is not shown;
// compared whole and case-sensitively. The reply as an address also makes the request, which
// the emulator's reader must get back exactly (or the client refuses to write it).
#include "fuzz_support.h"
#include "gateway/core/password_recovery.h"
#include "query_readback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    using K = RecoveryOutcome::Kind;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const RecoveryOutcome outcome = interpretRecoveryReply(reply);
    const K expected = reply == u"ok"     ? K::Mailed
                       : reply == u"err1" ? K::UnknownAddress
                       : reply.isEmpty()  ? K::NoReply
                                          : K::Unrecognised;
    FUZZ_CHECK(outcome.kind == expected);
    FUZZ_CHECK(outcome.message.isEmpty() == (expected == K::Unrecognised));
    FUZZ_CHECK(outcome.warning == (expected == K::NoReply));

    const RecoveryRequest request{reply};
    fuzz::checkRequest({{"email", request.email}},
                       [&] { return recoveryAddress(fuzz::kBase, request); });
    return 0;
}
