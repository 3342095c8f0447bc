#pragma once

#include <QJsonObject>
#include <QString>

namespace pelikon::cli {

// Where a command's results go: text for a person, or one JSON document for a program. Only
// results go to standard output; what goes wrong goes to standard error (see report()).
class Output {
  public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }

    // A line of text for a person; nothing in JSON mode.
    void line(const QString& text) const;
    // The JSON document, printed once at the end; nothing in text mode.
    void document(const QJsonObject& object) const;
    // A failure in JSON mode: `document` (what the command knew) with "error" and "status"
    // added, so that a script reading the standard output always has a document to parse.
    // Nothing when the command printed its document already, or in text mode.
    void failure(QJsonObject document, const QString& error, int status) const;
    // Bytes as they are (an export to standard output).
    static void raw(const QByteArray& bytes);

  private:
    bool json_;
};

// A message for the user on standard error, in the program's own words.
void report(const QString& text);

}  // namespace pelikon::cli
