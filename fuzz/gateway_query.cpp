// The query encoder: the first input line is the gateway address, the next two are values.
// The address goes out as it stands, then the gateway page; each value as percent-encoded
// Windows-1251 that the emulator's reader gets back whole, so that no value can add or change
// a parameter; a value Windows-1251 cannot carry is refused with an error.
#include "fuzz_support.h"
#include "query_readback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelikon;
    const QStringList lines = fuzz::linesOf(QString::fromUtf8(fuzz::bytesOf(data, size)), 3);
    const QString& base = lines[0];
    const fuzz::Sent sent = {{"login", lines[1]}, {"pasw", lines[2]}};
    try {
        const QByteArray address = gatewayAddress(base, {{"login", lines[1]}, {"pasw", lines[2]}});
        FUZZ_CHECK(fuzz::encodable(sent));
        FUZZ_CHECK(fuzz::arrivedWhole(fuzz::readBack(address, base), sent));
        FUZZ_CHECK(address.endsWith("&pasw=" + encodeQueryValue(lines[2])));
    } catch (const Error&) {
        FUZZ_CHECK(!fuzz::encodable(sent));
    }
    return 0;
}
