/*
 * Writes a command's output: lines or a JSON document on standard output, depending on the mode,
 * and messages to the user on standard error in both modes.
 */
#include "cli/output.h"

#include <QJsonDocument>
#include <cstdio>

namespace pelikon::cli {
namespace {

void write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    // Flushed at once, so text sent to the two streams appears in the order of the calls.
    std::fflush(stream);
}

}  // namespace

void Output::line(const QString& text) const {
    if (!json_) write(stdout, (text + u'\n').toUtf8());
}

namespace {
// One command runs per process, and it prints one document.
bool documentPrinted = false;
}  // namespace

void Output::document(const QJsonObject& object) const {
    if (!json_) return;
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Indented));
    documentPrinted = true;
}

void Output::failure(QJsonObject document, const QString& error, int status) const {
    // A command that has already printed its document gets no second one.
    if (!json_ || documentPrinted) return;
    document.insert(QStringLiteral("error"), error);
    document.insert(QStringLiteral("status"), status);
    this->document(document);
}

void Output::raw(const QByteArray& bytes) {
    write(stdout, bytes);
}

void report(const QString& text) {
    write(stderr, (QStringLiteral("pelikon: ") + text + u'\n').toUtf8());
}

}  // namespace pelikon::cli
