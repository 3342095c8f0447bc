#include "gateway/ui/windows1251_validator.h"

#include "gateway/core/windows1251.h"

namespace pelikon {

QValidator::State Windows1251Validator::validate(QString& input, int&) const {
    return firstUnencodable(input).isNull() ? Acceptable : Invalid;
}

}  // namespace pelikon
