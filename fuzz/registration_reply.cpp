// The registration reply: "ok" registers, "err1" says the address is taken, an empty reply is
// no reply (with the warning icon), anything else is not shown; compared whole and
// case-sensitively. The reply as an address also makes the request, which the emulator's
// reader must get back exactly (or the client refuses to write it).
#include "fuzz_support.h"
#include "gateway/core/registration.h"
#include "query_readback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    using K = RegistrationOutcome::Kind;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const RegistrationOutcome outcome = interpretRegistrationReply(reply);
    const K expected = reply == u"ok"     ? K::Registered
                       : reply == u"err1" ? K::AddressTaken
                       : reply.isEmpty()  ? K::NoReply
                                          : K::Unrecognised;
    FUZZ_CHECK(outcome.kind == expected);
    FUZZ_CHECK(outcome.message.isEmpty() == (expected == K::Unrecognised));
    FUZZ_CHECK(outcome.warning == (expected == K::NoReply));

    const RegistrationRequest request{reply};
    fuzz::checkRequest({{"reg", request.email}},
                       [&] { return registrationAddress(fuzz::kBase, request); });
    return 0;
}
