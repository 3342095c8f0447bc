#pragma once

#include "base/error.h"

namespace pelikon {

// The contact book's engine refused an operation; the text is the engine's own.
class BookError : public Error {
  public:
    using Error::Error;
};

}  // namespace pelikon
