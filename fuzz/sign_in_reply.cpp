// The sign-in reply as the client reads it (Windows-1251 bytes): the balance is the whole
// number the reply writes, within the int range, and 0 for any other reply.
#include "base/windows1251.h"
#include "fuzz_support.h"
#include "gateway/core/sign_in.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const int balance = balanceFromReply(reply);
    FUZZ_CHECK(balance == fuzz::expectedWholeNumber(reply).value_or(0));
    // What the account bar shows names that number and nothing else.
    FUZZ_CHECK(balanceText(balance).contains(QString::number(balance)));
    return 0;
}
