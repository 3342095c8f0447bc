#pragma once

#include "base/error.h"

namespace pelikon {

// The settings store or the autostart entry could not read or write a value; the text names the
// key or value.
class StoreError : public Error {
  public:
    using Error::Error;
};

}  // namespace pelikon
