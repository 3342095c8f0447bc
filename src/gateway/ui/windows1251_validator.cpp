/*
 * Keeps gateway fields to text Windows-1251 can encode by refusing, as it happens, an edit that
 * would break this.
 */
#include "gateway/ui/windows1251_validator.h"

#include <QLabel>
#include <QLineEdit>

#include "base/windows1251.h"

namespace pelikon {

QValidator::State Windows1251Validator::validate(QString& input, int&) const {
    // Invalid, unlike Intermediate, makes the field drop the edit at once.
    return firstUnencodable(input).isNull() ? Acceptable : Invalid;
}

QLineEdit* gatewayField(const char* name, QLabel* label, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new Windows1251Validator(edit));
    label->setBuddy(edit);
    return edit;
}

}  // namespace pelikon
