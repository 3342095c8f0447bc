// The phone normaliser over any written number (the input read as UTF-8): a number it takes is
// exactly eleven digits, the country digit first, the written number's digits after it; a
// number it refuses has a reason in words. The reason for a refusal by length follows the
// count of digits; and a normalised number written with "+", as the export writes it,
// normalises to itself (without the "+" too, unless its first digit is 8: the domestic form).
#include "contacts/core/phone_number.h"

#include "fuzz_support.h"

namespace {

using namespace pelikon;

bool asciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString written = QString::fromUtf8(fuzz::bytesOf(data, size));
    const PhoneNumber number = normalisePhone(written);
    FUZZ_CHECK(number.ok() == (number.problem == PhoneProblem::None));
    if (!number.ok()) {
        FUZZ_CHECK(number.digits.isEmpty());
        FUZZ_CHECK(!phoneProblemText(number.problem).isEmpty());
    }

    QString digits;
    bool plus = false;
    for (QChar c : written) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (c == u'+' && digits.isEmpty())
            plus = true;
    }
    if (number.problem == PhoneProblem::Letters) return 0;
    if (digits.isEmpty()) {
        FUZZ_CHECK(number.problem == PhoneProblem::Empty);
        return 0;
    }
    const qsizetype shortest = plus ? 11 : 10;
    PhoneProblem byLength = PhoneProblem::None;
    if (digits.size() < shortest)
        byLength = PhoneProblem::TooShort;
    else if (digits.size() > 11)
        byLength = plus && digits.front() != u'7' ? PhoneProblem::Foreign : PhoneProblem::TooLong;
    FUZZ_CHECK(number.problem == byLength);
    if (!number.ok()) return 0;

    FUZZ_CHECK(number.digits.size() == 11 && asciiDigits(number.digits));
    FUZZ_CHECK(number.digits.right(10) == digits.right(10));
    QChar country = digits.size() == 10 ? QChar(u'7') : digits.front();
    if (!plus && country == u'8') country = u'7';  // the domestic long-distance form
    FUZZ_CHECK(number.digits.front() == country);

    FUZZ_CHECK(normalisePhone(u'+' + number.digits).digits == number.digits);
    if (number.digits.front() != u'8')
        FUZZ_CHECK(normalisePhone(number.digits).digits == number.digits);
    return 0;
}
