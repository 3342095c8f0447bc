#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

#include "cli/output.h"
#include "cli/session.h"
#include "messaging/core/send_operation.h"

namespace pelikon::cli {

// The whole of standard input, as bytes.
QByteArray readStandardInput();

// Whether standard input is a terminal, with someone to ask.
bool onTerminal();

// Asks `question` once when standard input is a terminal; anything but a no is a yes. Without
// a terminal (a script, cron) there is no one to ask: true.
bool confirmedOnTerminal(const QString& question);

// The exit status that tells a script how a send ended.
int sendStatus(SendOutcome::Kind kind);

// One command's run: its parsed options, where its results go, and the session it works in
// (made on first use, so that a usage error opens nothing).
class Run {
  public:
    // `input`: what is left of standard input once the password's line was read from it.
    Run(const QCommandLineParser& parser, Output output, Session::Options session,
        std::optional<QByteArray> input)
        : parser_(parser),
          output_(output),
          sessionOptions_(std::move(session)),
          input_(std::move(input)) {}

    const QCommandLineParser& options() const { return parser_; }
    const Output& out() const { return output_; }
    Session& session() {
        if (!session_) session_ = std::make_unique<Session>(sessionOptions_);
        return *session_;
    }

    // Standard input (after the password's line), read once when first asked for.
    const QByteArray& standardInput() {
        if (!input_) input_ = readStandardInput();
        return *input_;
    }

  private:
    const QCommandLineParser& parser_;
    Output output_;
    Session::Options sessionOptions_;
    std::unique_ptr<Session> session_;
    std::optional<QByteArray> input_;
};

// Each returns the exit status or raises Failure.
int balanceCommand(Run& run);
int sendersCommand(Run& run);
int sendCommand(Run& run);
int contactsListCommand(Run& run);
int contactsImportCommand(Run& run);
int contactsExportCommand(Run& run);
int contactsDeleteCommand(Run& run);
int historyCommand(Run& run);
int statsCommand(Run& run);
int outboxListCommand(Run& run);
int outboxCancelCommand(Run& run);
int outboxSendCommand(Run& run);
int outboxReleaseCommand(Run& run);
int stoplistListCommand(Run& run);
int stoplistAddCommand(Run& run);
int stoplistRemoveCommand(Run& run);
int stoplistImportCommand(Run& run);
int stoplistExportCommand(Run& run);

// The file a command imports, or standard input ("-"), read within the import's limit; what
// cannot be read raises Failure (bad input).
QByteArray readImportArgument(Run& run, const QString& path);

// `bytes` into the file of --output (-o), or onto the standard output without one; a file of
// the book's own is refused, and a half-written file never replaces the one under the name.
int writeExport(Run& run, const QByteArray& bytes);

// The date of option --`name` (2026-12-31), none when it is not given; Failure (usage) for
// another text.
std::optional<QDate> dateOption(const Run& run, const QString& name);

// The message's number after `outbox cancel` or `outbox release`; Failure (usage) without one.
int outboxMessageId(const Run& run);

// The send put off with --at until `due`: kept in the outbox for the running program to send.
int scheduleSend(Run& run, const SendOrder& order, const QDateTime& due);

}  // namespace pelikon::cli
