#pragma once

#include <QString>
#include <stdexcept>

namespace pelikon {

// An error whose text is meant for the user, shown as it stands.
//
// Who throws and who returns a result:
// - The ground and the book throw a subclass of Error where the engine or the store refuses
//   (StoreError beside SettingsStore, BookError beside ContactBook), keeping the refusal's own
//   text.
// - The gateway never throws: a request returns its reply, empty when every attempt failed, and
//   keeps the last failure's reason for the log.
// - Windows catch at their handlers: every handler that can meet an Error runs inside the guard
//   of widgets/message_box.h, which shows the text in the standard error box and stops the
//   handler there, so nothing reaches Qt's event loop.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

  private:
    QString text_;
};

}  // namespace pelikon
