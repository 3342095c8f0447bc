/*
 * Turns a raw argument list into a CommandLine value that tells the caller what to do next. The
 * options are declared, the list is parsed once, and a chain of checks then picks a single
 * outcome: help, version, a refusal with its text, or a run with its options filled in. Nothing is
 * printed and the process is not ended here; both are left to the caller.
 */
#include "app/startup_options.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "pelikon/build_config.h"

namespace pelikon {

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-reverse" (a window-system option) must not read as -r -e -v ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Pelikon: отправка коротких текстовых сообщений на сотовые телефоны"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию программы."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Файл контактной книги (pelko.lst)."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Писать диагностику (попытки запросов, ожидание связки ключей) в stderr."));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Демо: вся программа без учётной записи и без сети, с эмулятором SMS-шлюза "
                       "внутри программы и своим демо-профилем (настройки, пароль, контакты)."));
    const QCommandLineOption reset(
        QStringLiteral("reset"),
        QStringLiteral("С --demo: удалить демо-профиль и создать заново."));
    const QCommandLineOption selfCheck(
        QStringLiteral("self-check"),
        QStringLiteral("С --demo: без окон войти, отправить сообщение демо-группе, найти его в "
                       "истории и завершиться с кодом 0 (иначе 1 и причина в stderr)."));
    parser.addOptions({help, version, database, verbose, demo, reset, selfCheck});
    // parse() only reports failure, where process() would print and end the program itself. The
    // result is kept for later, because help and version are still honoured when another option is
    // unknown.
    const bool parsed = parser.parse(arguments);

    // The parser names the program only when an application object exists: the first line is
    // written here, the same with or without one.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("pelikon") : QFileInfo(arguments.first()).fileName();
    // helpText() opens with a usage line of its own. The cut at the first line break drops that
    // line but keeps the break, so /opt/pelikon gives "Usage: pelikon [options]" followed by the
    // description and the option list.
    const QString options = parser.helpText();
    const QString usage =
        QStringLiteral("Usage: %1 [options]").arg(program) + options.mid(options.indexOf(u'\n'));

    CommandLine line;
    // The order of the tests is the ranking: "--help --reset" gives Help although --reset without
    // --demo is refused, and a parse error is reported before a bad combination.
    if (parser.isSet(help)) {
        line.request = CommandLine::Request::Help;
        line.text = usage;
    } else if (parser.isSet(version)) {
        line.request = CommandLine::Request::Version;
        line.text = QStringLiteral("Pelikon %1\n").arg(QLatin1String(build::kVersion));
    } else if (!parsed) {
        line.request = CommandLine::Request::Wrong;
        line.text = parser.errorText() + u'\n' + usage;
    } else if ((parser.isSet(reset) || parser.isSet(selfCheck)) && !parser.isSet(demo)) {
        line.request = CommandLine::Request::Wrong;
        line.text =
            QStringLiteral("--reset и --self-check действуют только вместе с --demo.\n") + usage;
    } else if (parser.isSet(demo) && parser.isSet(database)) {
        // The demo keeps its own book; another one would mix demo data into a real book.
        line.request = CommandLine::Request::Wrong;
        line.text = QStringLiteral("--database и --demo вместе не используются.\n") + usage;
    } else {
        // Only this branch fills the options, so reset or selfCheck set here implies demo. Without
        // --database the path is empty, which selects the default book.
        line.options.databasePath = parser.value(database);
        line.options.verbose = parser.isSet(verbose);
        line.options.demo = parser.isSet(demo);
        line.options.reset = parser.isSet(reset);
        line.options.selfCheck = parser.isSet(selfCheck);
    }
    return line;
}

}  // namespace pelikon
