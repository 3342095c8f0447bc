#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "cli/output.h"
#include "cli/session.h"

namespace pelikon::cli {

// One command's run: its parsed options, where its results go, and the session it works in
// (made on first use, so that a usage error opens nothing).
class Run {
  public:
    Run(const QCommandLineParser& parser, Output output, Session::Options session)
        : parser_(parser), output_(output), sessionOptions_(std::move(session)) {}

    const QCommandLineParser& options() const { return parser_; }
    const Output& out() const { return output_; }
    Session& session() {
        if (!session_) session_ = std::make_unique<Session>(sessionOptions_);
        return *session_;
    }

  private:
    const QCommandLineParser& parser_;
    Output output_;
    Session::Options sessionOptions_;
    std::unique_ptr<Session> session_;
};

// Each returns the exit status or raises Failure.
int balanceCommand(Run& run);
int sendersCommand(Run& run);
int sendCommand(Run& run, const QString& typed);
int contactsListCommand(Run& run);
int contactsImportCommand(Run& run);
int contactsExportCommand(Run& run);
int historyCommand(Run& run);

// The text saved under the template `name`; Failure when there is none.
QString templateText(Run& run, const QString& name);

// The whole of standard input, as UTF-8 text.
QByteArray readStandardInput();

}  // namespace pelikon::cli
