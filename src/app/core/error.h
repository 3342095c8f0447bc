#pragma once

#include <QString>
#include <stdexcept>

namespace pelikon {

// An error whose text is meant for the user: handlers catch it and show the text as it stands.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

  private:
    QString text_;
};

// The settings store could not read or write a value; the text names the key or value.
class StoreError : public Error {
  public:
    using Error::Error;
};

// The contact book's engine refused an operation; the text is the engine's own.
class BookError : public Error {
  public:
    using Error::Error;
};

}  // namespace pelikon
