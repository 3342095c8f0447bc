#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// The book's numbers: the country digit and the ten-digit number.
constexpr qsizetype kNationalLength = kPhoneDigits - 1;
constexpr qsizetype kBookLength = kNationalLength + 1;

// What a number may be dressed in: blanks of any width (no-break ones too), hyphens and
// dashes, dots, brackets, and the invisible format marks a phone or a web page copies along
// with a number (direction marks, zero-width spaces, word joiners, byte order marks).
bool isDressing(QChar c) {
    if (c.isSpace() || c.category() == QChar::Other_Format) return true;
    switch (c.unicode()) {
        case u'-':
        case u'.':
        case u'(':
        case u')':
        case u'\u2010':  // hyphen
        case u'\u2011':  // non-breaking hyphen
        case u'\u2012':  // figure dash
        case u'\u2013':  // en dash
        case u'\u2014':  // em dash
        case u'\u2015':  // horizontal bar
        case u'\u2212':  // minus sign
            return true;
        default:
            return false;
    }
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

PhoneNumber normalisePhone(QStringView written) {
    QString digits;
    digits.reserve(written.size());
    bool plus = false;
    for (QChar c : written) {
        if (isDigit(c)) {
            digits.append(c);
        } else if (c == u'+' && !plus && digits.isEmpty()) {
            plus = true;  // only before the first digit, and only once
        } else if (!isDressing(c)) {
            return {{}, PhoneProblem::Letters};
        }
    }
    if (digits.isEmpty()) return {{}, PhoneProblem::Empty};

    const qsizetype length = digits.size();
    if (plus) {
        // The first digit is the country's: eleven digits are the book's own form.
        if (length < kBookLength) return {{}, PhoneProblem::TooShort};
        // Past eleven digits: a longer numbering plan, unless the country is Russia's own.
        if (length > kBookLength)
            return {{}, digits.front() == u'7' ? PhoneProblem::TooLong : PhoneProblem::Foreign};
        return {digits, PhoneProblem::None};
    }
    if (length < kNationalLength) return {{}, PhoneProblem::TooShort};
    if (length > kBookLength) return {{}, PhoneProblem::TooLong};
    if (length == kNationalLength) return {QChar(u'7') + digits, PhoneProblem::None};
    // "8 916 ..." dials long distance within Russia: the same number as "+7 916 ...".
    if (digits.front() == u'8') digits.front() = u'7';
    return {digits, PhoneProblem::None};
}

bool isMobileNumber(QStringView written) {
    const PhoneNumber number = normalisePhone(written);
    return number.ok() && number.digits.startsWith(QLatin1String("79"));
}

QStringList preferredPhones(QStringList marked, const QStringList& others) {
    if (others.isEmpty()) return marked;                        // shared, not copied
    if (marked.isEmpty() && others.size() == 1) return others;  // one number: nothing to order
    const qsizetype rest = marked.size();
    marked.reserve(marked.size() + others.size());
    for (const QString& phone : others)
        if (isMobileNumber(phone)) marked.append(phone);
    if (marked.size() - rest == others.size()) return marked;
    for (const QString& phone : others)
        if (!isMobileNumber(phone)) marked.append(phone);
    return marked;
}

QString phoneProblemText(PhoneProblem problem) {
    switch (problem) {
        case PhoneProblem::None:
            return {};
        case PhoneProblem::Empty:
            return QStringLiteral("нет номера");
        case PhoneProblem::Letters:
            return QStringLiteral("в номере есть буквы или лишние знаки");
        case PhoneProblem::TooShort:
            return QStringLiteral("слишком короткий номер");
        case PhoneProblem::TooLong:
            return QStringLiteral("слишком длинный номер");
        case PhoneProblem::Foreign:
            return QStringLiteral("номер другой страны: в книге только номера из 11 цифр");
    }
    return {};
}

}  // namespace pelikon
