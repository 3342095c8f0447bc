#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace pelikon {

// Why a written number cannot go into the book.
enum class PhoneProblem : quint8 {
    None,
    Empty,     // no digits at all
    Letters,   // letters or other signs that no phone number holds
    TooShort,  // fewer than ten digits
    TooLong,   // more than the book's eleven digits
    Foreign,   // a complete number of another numbering plan (12 digits and more with "+")
};

// The digits of a number in the book's form: the country digit and the ten-digit number.
inline constexpr int kPhoneDigits = 11;

// A number in the book's form: the country digit followed by the ten-digit number, digits
// only ("79161234567"), as "Новый контакт" stores it; or the reason it is not one.
struct PhoneNumber {
    QString digits;  // empty unless problem == None
    PhoneProblem problem = PhoneProblem::None;
    bool ok() const { return problem == PhoneProblem::None; }
};

// "8 916 123-45-67", "+7 (916) 123-45-67", "9161234567" and "7-916-123-45-67" all give
// "79161234567". Blanks, hyphens, dots and brackets are the number's dressing; a leading
// "+" names the country digit; eleven digits starting with 8 are the domestic long-distance
// form of 7; ten digits are a Russian number without its country digit.
PhoneNumber normalisePhone(QStringView written);

// Whether the written number is a Russian mobile one (7 9xx ...) once normalised.
bool isMobileNumber(QStringView written);

// One person's numbers in the order the book prefers them: those the file marks as mobile
// (Mobile, Мобильный, CELL), then the others that are mobile by their range, then the rest;
// each group in the file's order.
QStringList preferredPhones(QStringList marked, const QStringList& others);

// The reason in words for the preview, e.g. "слишком короткий номер".
QString phoneProblemText(PhoneProblem problem);

}  // namespace pelikon
