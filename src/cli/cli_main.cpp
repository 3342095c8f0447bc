/*
 * Runs the program's commands without windows. The words left once options are stripped are
 * matched against kCommands; runCommand then builds a parser with that command's options, refuses
 * wrong usage and calls the table's function with a Run. What that function throws becomes a
 * message, a JSON failure and an exit status here. The usage checks come before a Session can
 * exist, so a mistyped line opens nothing. The remaining functions serve the commands themselves:
 * standard input, the yes-or-no question and the exit status of a send.
 */
#include "cli/cli_main.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/base_log.h"
#include "base/error.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "contacts/core/import_file.h"
#include "pelikon/build_config.h"

namespace pelikon::cli {
namespace {

// One row of the command table. Rows that share a name form a group told apart by `sub`; a row
// without `sub` stands for the whole command.
struct Command {
    const char* name;
    const char* sub;  // a sub-command ("list"), or nullptr
    const char* summary;
    int (*run)(Run&);
    bool byDefault = false;  // runs when its name is given without a sub-command
};

// The order counts: commandsHelp prints the rows as they stand, and findCommand falls back on the
// first row of a group that has no default. A new command needs a row here and, if it takes
// options of its own, a branch in addOptions.
const Command kCommands[] = {
    {"send", nullptr, "отправить SMS группе, контакту или на номера", &sendCommand},
    {"balance", nullptr, "баланс учётной записи", &balanceCommand},
    {"senders", nullptr, "имена отправителя, которые предлагает шлюз", &sendersCommand},
    {"contacts", "list", "контакты книги", &contactsListCommand},
    {"contacts", "import", "импорт контактов из CSV, TXT или vCard", &contactsImportCommand},
    {"contacts", "export", "экспорт контактов в CSV или vCard", &contactsExportCommand},
    {"contacts", "delete", "удалить группу вместе с её контактами", &contactsDeleteCommand},
    {"history", nullptr, "история отправленных сообщений", &historyCommand},
    {"stats", nullptr, "расход SMS по дням, неделям или месяцам", &statsCommand},
    {"outbox", "list", "запланированные сообщения", &outboxListCommand, true},
    {"outbox", "cancel", "отменить запланированное сообщение ID", &outboxCancelCommand},
    {"outbox", "send", "отправить сообщения, время которых пришло", &outboxSendCommand},
    {"outbox", "release", "отправить сейчас сообщение ID, которое ждёт решения",
     &outboxReleaseCommand},
    {"stoplist", "list", "номера, которые просили им не писать", &stoplistListCommand, true},
    {"stoplist", "add", "добавить номер NUMBER в стоп-лист", &stoplistAddCommand},
    {"stoplist", "remove", "убрать номер NUMBER из стоп-листа", &stoplistRemoveCommand},
    {"stoplist", "import", "добавить в стоп-лист номера из файла", &stoplistImportCommand},
    {"stoplist", "export", "стоп-лист в CSV", &stoplistExportCommand},
};

// With `value` the option takes an argument, without it it is a plain flag. An option that takes a
// value must also be listed in takesValue in command_words.cpp: otherwise, in "contacts --group
// NAME list", NAME would count as the second command word and "list" would not be found.
QCommandLineOption option(const char* name, const char* description, const char* value = nullptr) {
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                      QString::fromUtf8(value))
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
}

// The options every command takes.
void addCommonOptions(QCommandLineParser& parser) {
    parser.addOption(option("database", "книга контактов PATH вместо своей", "PATH"));
    parser.addOption(option("json", "вывести один документ JSON"));
    parser.addOption(option("demo", "демо-профиль и эмулятор шлюза внутри программы"));
    parser.addOption(option("password-stdin", "пароль из первой строки стандартного ввода"));
    parser.addOption(option("verbose", "журнал всех категорий в стандартный поток ошибок"));
    // Declared by hand because parse() acts on no option by itself: runCommand looks for help and
    // prints the text with its own usage line.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("эта справка")));
}

// An option not added here or in addCommonOptions makes parse() fail as unknown, so each command
// accepts just what its branch lists. Commands without a branch, such as balance, take the common
// options alone.
void addOptions(QCommandLineParser& parser, const Command& command) {
    const QString name = QString::fromLatin1(command.name);
    const QString sub = command.sub ? QString::fromLatin1(command.sub) : QString();
    if (name == u"send") {
        parser.addOption(option("group", "всем контактам группы NAME", "NAME"));
        parser.addOption(option("contact", "контакту NAME", "NAME"));
        parser.addOption(option("to", "на номера через запятую", "NUMBER[,NUMBER...]"));
        parser.addOption(option("text", "текст сообщения (иначе из стандартного ввода)", "TEXT"));
        parser.addOption(option("template", "текст сохранённого шаблона NAME", "NAME"));
        parser.addOption(option("sender", "имя отправителя", "NAME"));
        parser.addOption(option("translit", "отправить транслитом"));
        parser.addOption(option("long",
                                "отправить текст длиннее, чем принимает окно отправки "
                                "(205 символов, с --translit 470)"));
        parser.addOption(
            option("dry-run", "показать получателей и число SMS, ничего не отправляя"));
        parser.addOption(option("yes", "не спрашивать подтверждения"));
        parser.addOption(option("at",
                                "не отправлять сейчас, а запланировать на WHEN "
                                "(«2026-12-17 10:00»; отправит запущенный Pelikon)",
                                "WHEN"));
        parser.addOption(option("now", "отправить рассылку и в тихие часы"));
    } else if (name == u"contacts" && sub == u"delete") {
        // This branch has to come before the general one for contacts, which would describe
        // --group as a filter and offer no --yes.
        parser.addOption(option("group", "группа NAME", "NAME"));
        parser.addOption(option("yes", "не спрашивать подтверждения"));
    } else if (name == u"contacts") {
        // Import adds its own --group below with another meaning; the parser refuses a second
        // option under a name it already has.
        if (sub != u"import") parser.addOption(option("group", "только группа NAME", "NAME"));
        if (sub == u"import") {
            parser.addOption(
                option("group", "в группу NAME (иначе новая группа по имени файла)", "NAME"));
            parser.addOption(option("encoding",
                                    "кодировка файла: utf-8, windows-1251, koi8-r, "
                                    "cp866, utf-16le, utf-16be",
                                    "ENC"));
            parser.addOption(option("header", "первая строка таблицы — заголовки столбцов"));
            parser.addOption(option("no-header", "первая строка таблицы — уже контакт"));
            parser.addOption(option("no-file-groups",
                                    "всех в группу --group, не раскладывая по группам из файла"));
            parser.addOption(option("sheet",
                                    "книги .xlsx и .ods: лист NAME или его номер N "
                                    "(иначе первый)",
                                    "NAME|N"));
            parser.addOption(option("dry-run", "только проверить, ничего не записывая"));
        }
        if (sub == u"export") {
            parser.addOption(option("format", "csv (по умолчанию) или vcard", "FORMAT"));
            parser.addOption(QCommandLineOption(
                {QStringLiteral("o"), QStringLiteral("output")},
                QStringLiteral("в файл FILE (иначе в стандартный вывод)"), QStringLiteral("FILE")));
        }
    } else if (name == u"outbox" && (sub == u"cancel" || sub == u"release")) {
        parser.addOption(option("yes", "не спрашивать подтверждения"));
    } else if (name == u"stoplist") {
        if (sub == u"add" || sub == u"import")
            parser.addOption(option("note", "заметка: почему номер в стоп-листе", "TEXT"));
        if (sub == u"import")
            parser.addOption(option("dry-run", "только проверить, ничего не записывая"));
        if (sub == u"export")
            parser.addOption(QCommandLineOption(
                {QStringLiteral("o"), QStringLiteral("output")},
                QStringLiteral("в файл FILE (иначе в стандартный вывод)"), QStringLiteral("FILE")));
    } else if (name == u"history") {
        parser.addOption(option("since", "с даты (2026-12-31)", "DATE"));
        parser.addOption(option("until", "по дату включительно", "DATE"));
        parser.addOption(
            option("search", "только сообщения с этим текстом или получателем", "TEXT"));
    } else if (name == u"stats") {
        parser.addOption(option("since", "с даты (иначе за 30 дней до --until)", "DATE"));
        parser.addOption(option("until", "по дату включительно (иначе сегодня)", "DATE"));
        parser.addOption(
            option("by", "по дням (day), неделям (week) или месяцам (month)", "day|week|month"));
    }
}

// For the row contacts/list this gives "pelikon contacts list [ПАРАМЕТРЫ]", and for send, which
// has no sub-command, "pelikon send [ПАРАМЕТРЫ]".
QString usageLine(const Command& command) {
    return QStringLiteral("pelikon %1%2 [ПАРАМЕТРЫ]")
        .arg(QString::fromLatin1(command.name),
             command.sub ? u' ' + QString::fromLatin1(command.sub) : QString());
}

// Returns a row of the table, or nullptr when the first word names no command. A row that matched
// by its group's name alone is returned too, so the caller has to check whether the sub-command
// was really given.
const Command* findCommand(const QStringList& words) {
    if (words.isEmpty()) return nullptr;
    const Command* withoutSub = nullptr;
    for (const Command& command : kCommands) {
        if (words.at(0) != QLatin1String(command.name)) continue;
        // A command without sub-commands matches on its name; words after it are left for
        // runCommand to count.
        if (!command.sub) return &command;
        if (words.size() > 1 && words.at(1) == QLatin1String(command.sub)) return &command;
        // The first row of the group is kept until a default one replaces it: "contacts" alone
        // ends with the list row as a mere representative, "outbox" alone with its default, list.
        if (!withoutSub || command.byDefault) withoutSub = &command;
    }
    return withoutSub;
}

// Writes UTF-8 whatever the locale is.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

}  // namespace

// Also true for a group with a missing or wrong sub-command ("contacts foo"): runCommand then says
// which ones there are.
bool isCommand(const QStringList& arguments) {
    return findCommand(commandWords(arguments)) != nullptr;
}

// A line of options alone has no words and so is not an unknown command: "pelikon --demo" gives
// false, "pelikon blance" true.
bool namesUnknownCommand(const QStringList& arguments) {
    return !commandWords(arguments).isEmpty() && !isCommand(arguments);
}

int refuseUnknownCommand(const QStringList& arguments) {
    // value(0) yields an empty text when there are no words at all, a case in which runCommand
    // comes here too; at(0) would need a word to be there.
    const QString why =
        QStringLiteral("неизвестная команда «%1»").arg(commandWords(arguments).value(0));
    print(stderr, QStringLiteral("pelikon: %1.\n\n").arg(why) + commandsHelp());
    // No parser exists yet, so --json is looked for among the raw arguments.
    Output(arguments.contains(QStringLiteral("--json"))).failure({}, why, kUsage);
    return kUsage;
}

QString commandsHelp() {
    QString text = QStringLiteral("Команды (pelikon КОМАНДА --help):\n");
    // The width of -17 pads the name on the right so that the summaries line up: "contacts import"
    // has 15 characters and gets two blanks, plus the one in the pattern. A name longer than 17
    // would push its summary out of the column.
    for (const Command& command : kCommands)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromLatin1(command.name) +
                             (command.sub ? u' ' + QString::fromLatin1(command.sub) : QString()),
                         -17)
                    .arg(QString::fromUtf8(command.summary));
    return text;
}

QByteArray readStandardInput() {
    QFile in;
    // A stream that cannot be opened reads as empty input. QFile does not close a handle it was
    // given, so confirmedOnTerminal can still read stdin after this.
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    // Bounded as a file to import is: `pelikon send < /dev/zero` must not fill the memory.
    try {
        return readImportStream(in, QStringLiteral("Стандартный ввод"));
    } catch (const Error& error) {
        // Rethrown as a Failure to keep the bad-input status; a plain Error would reach
        // runCommand's handler and end as kFailed.
        throw Failure{kBadInput, error.text()};
    }
}

// Looks at standard input alone, so redirecting the output does not suppress the questions.
bool onTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool confirmedOnTerminal(const QString& question) {
    if (!onTerminal()) return true;
    // The question goes to the standard error, which keeps the standard output free for results
    // that a script may read.
    print(stderr, question + QStringLiteral(" [Y/n] "));
    std::fflush(stderr);
    std::clearerr(stdin);  // a text typed up to Ctrl+D left the end-of-file mark
    char answer[64] = {};
    // End of input without an answer counts as a refusal, unlike Enter alone, which gives an empty
    // reply and so a yes.
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    // Trimming drops the line's end and lower-casing joins the spellings: "Нет" with its newline
    // becomes "нет" and refuses, while "nope" matches none of the four words and agrees.
    const QString reply = QString::fromUtf8(answer).trimmed().toLower();
    return !(reply == u"n" || reply == u"no" || reply == u"н" || reply == u"нет");
}

// MaybeQueued has a status apart from NoReply, so a script can tell an unknown outcome from a
// missing connection before it sends again. There is no default label, which lets a compiler warn
// about a kind added later; Unrecognised leaves the switch and ends as kFailed.
int sendStatus(SendOutcome::Kind kind) {
    switch (kind) {
        case SendOutcome::Queued:
            return kDone;
        case SendOutcome::NoFunds:
            return kNoFunds;
        case SendOutcome::NotSignedIn:
            return kLoginRefused;
        case SendOutcome::PartlySent:
            return kSendError;
        case SendOutcome::Overloaded:
            return kOverloaded;
        case SendOutcome::NoReply:
            return kNoConnection;
        case SendOutcome::MaybeQueued:
            return kOutcomeUnknown;
        case SendOutcome::AllStopped:
            return kBadInput;
        case SendOutcome::Unrecognised:
            break;
    }
    return kFailed;
}

int runCommand(int argc, char* argv[]) {
    // Qt's reader of a settings file builds the pictures, fonts and colours a hand-edited file
    // may hold as "@Variant(...)" values, and those need a QGuiApplication: such a file must end
    // in "damaged settings", not abort. No window is ever shown, so the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Its start remarks on the session (cron sets no runtime folder, Qt makes one): nothing the
    // command's user could act on, so it stays off the standard error.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    // The silent handler covers the application's constructor alone; from here on Qt's messages go
    // where they went before.
    qInstallMessageHandler(previous);
    // QSettings and QStandardPaths derive their default places from these names, so they are set
    // before a command can open anything.
    QCoreApplication::setApplicationName(QStringLiteral("Pelikon"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orlund"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::kVersion));

    const QStringList arguments = QCoreApplication::arguments();
    const QStringList words = commandWords(arguments);
    const Command* command = findCommand(words);
    if (!command) return refuseUnknownCommand(arguments);
    // False when findCommand fell back on a row of the group: for "outbox" alone, which runs its
    // default, and for "contacts foo". The count of allowed words below depends on it as well.
    const bool subGiven =
        command->sub && words.size() > 1 && words.at(1) == QLatin1String(command->sub);
    if (command->sub && !subGiven && !command->byDefault) {
        // "pelikon contacts" alone: which of its commands there are.
        const bool help = arguments.contains(QStringLiteral("--help")) ||
                          arguments.contains(QStringLiteral("-h"));
        // Collects the group's sub-commands in table order, so "contacts" is answered with "list,
        // import, export, delete".
        QStringList subs;
        for (const Command& other : kCommands)
            if (QLatin1String(other.name) == QLatin1String(command->name))
                subs << QString::fromLatin1(other.sub);
        const QString why = QStringLiteral("после «%1» нужно %2")
                                .arg(QString::fromLatin1(command->name), subs.join(u", "));
        if (!help) print(stderr, QStringLiteral("pelikon: %1.\n\n").arg(why));
        print(help ? stdout : stderr, commandsHelp());
        if (!help) Output(arguments.contains(QStringLiteral("--json"))).failure({}, why, kUsage);
        // Asking for help is a success on the standard output; without --help the same list is an
        // error on the standard error, with the usage status.
        return help ? kDone : kUsage;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(command->summary));
    addCommonOptions(parser);
    addOptions(parser, *command);
    const QString usage = usageLine(*command);
    // Built on demand, since several exits below need it. It reads the parser by reference, so it
    // must be called after the options are added.
    const auto helpText = [&] {
        QString help = parser.helpText();
        // Qt's first line names the executable only; the command belongs there too.
        help.replace(help.left(help.indexOf(u'\n')), QStringLiteral("Использование: ") + usage);
        // The line breaks around the word limit the replacement to Qt's heading and spare
        // descriptions that might contain it.
        help.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nПараметры:\n"));
        return help;
    };
    // parse() reports failure by its result, whereas process() would print Qt's own message and
    // end the program, leaving no chance for the JSON failure or this program's status.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // No unknown names means another mistake, such as an option without its value, for which
        // Qt's own text is quoted. Of several unknown options the first is named.
        const QString why = unknown.isEmpty()
                                ? QStringLiteral("ошибка в параметрах (%1)").arg(parser.errorText())
                                : QStringLiteral("неизвестный параметр «%1»").arg(unknown.front());
        print(stderr, QStringLiteral("pelikon: %1.\n\n%2").arg(why, helpText()));
        Output(arguments.contains(QStringLiteral("--json"))).failure({}, why, kUsage);
        return kUsage;
    }
    // Checked after parsing but before the words are counted: a superfluous word does not hinder
    // the help, an unknown option does.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return kDone;
    }
    // Only files to import, or the message to cancel, follow the command's words.
    const auto subIs = [&](const char* sub) {
        return command->sub && QLatin1String(command->sub) == QLatin1String(sub);
    };
    const bool takesWord = subIs("cancel") || subIs("release") ||
                           (QLatin1String(command->name) == QLatin1String("stoplist") &&
                            (subIs("add") || subIs("remove")));
    // The positional arguments include the command's own words. "outbox cancel 7" may have 2 + 1 =
    // 3; "balance x" may have 1, so "x" at index 1 is refused; "outbox 5" runs the default list
    // and may have 1, so "5" is refused. Too few words pass here: a missing number is the
    // command's to report, as outboxMessageId does.
    const qsizetype expected = (subGiven ? 2 : 1) + (takesWord ? 1 : 0);
    if (!subIs("import") && parser.positionalArguments().size() > expected) {
        const QString why =
            QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().at(expected));
        print(stderr, QStringLiteral("pelikon: %1.\n").arg(why));
        // Once parsing has succeeded the parser is asked instead of the raw arguments, so a
        // "--json" that is another option's value does not count.
        Output(parser.isSet(QStringLiteral("json"))).failure({}, why, kUsage);
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("demo")) && parser.isSet(QStringLiteral("database"))) {
        // The demo keeps its own book: with another one its contacts would go into a real book,
        // and a real book's outbox would go to the demo's gateway, marked sent.
        const QString why = QStringLiteral("--database и --demo вместе не используются.");
        print(stderr, QStringLiteral("pelikon: ") + why + QStringLiteral("\n\n") + helpText());
        Output(parser.isSet(QStringLiteral("json"))).failure({}, why, kUsage);
        return kUsage;
    }
    // Switched on before the session can be made, so that the log covers its opening too.
    if (parser.isSet(QStringLiteral("verbose"))) enableVerboseLogging();

    // The handlers below need an Output of their own: the one given to Run lives inside the try
    // block and is gone when they run.
    const Output json(parser.isSet(QStringLiteral("json")));
    Session::Options session;
    // Empty when the option is not given.
    session.databasePath = parser.value(QStringLiteral("database"));
    session.demo = parser.isSet(QStringLiteral("demo"));
    try {
        // Standard input is read once: the password's line first, the rest kept for a
        // message's text or a file to import.
        std::optional<QByteArray> input;
        // Without this option `input` stays unset and Run reads standard input when a command
        // first asks for it. With it `input` is set, even if nothing is left, so the stream is not
        // read twice.
        if (parser.isSet(QStringLiteral("password-stdin"))) {
            input = readStandardInput();
            const qsizetype end = input->indexOf('\n');
            // For the bytes "abc\r\nHi" the line break is at 4, the password becomes "abc" without
            // its carriage return and "Hi" remains. Without a line break the whole input is the
            // password and the rest is empty. The password must be taken before the next line
            // replaces `input`.
            session.password = QString::fromUtf8(end < 0 ? *input : input->left(end)).remove(u'\r');
            input = end < 0 ? QByteArray() : input->mid(end + 1);
        }
        // Run copies the session's options, so the password has to be in place by now. It keeps
        // the parser by reference, which holds because the parser is declared outside the try
        // block and outlives it.
        Run run(parser, Output(parser.isSet(QStringLiteral("json"))), session, std::move(input));
        return command->run(run);
    } catch (const Failure& failure) {
        // By now `run` has been destroyed, and with it the session it owned. An empty text means
        // that nothing is printed, though the status and the JSON failure still go out.
        if (!failure.text.isEmpty()) report(failure.text);
        // The command itself found the usage wrong, for instance a date it could not read, so the
        // help follows its message.
        if (failure.status == kUsage) print(stderr, QStringLiteral("\n") + helpText());
        json.failure(failure.document, failure.text, failure.status);
        return failure.status;
    } catch (const Error& error) {
        report(error.text());
        // An Error carries no exit status, unlike a Failure, hence the general one; the same holds
        // for the standard exceptions below.
        json.failure({}, error.text(), kFailed);
        return kFailed;
    } catch (const std::exception& error) {
        // what() gives plain bytes, read here in the system's local encoding.
        report(QString::fromLocal8Bit(error.what()));
        json.failure({}, QString::fromLocal8Bit(error.what()), kFailed);
        return kFailed;
    }
}

}  // namespace pelikon::cli
