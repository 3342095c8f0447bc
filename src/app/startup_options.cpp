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
    parser.addOptions({help, version, database, verbose});
    const bool parsed = parser.parse(arguments);

    // The parser names the program only when an application object exists: the first line is
    // written here, the same with or without one.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("pelikon") : QFileInfo(arguments.first()).fileName();
    const QString options = parser.helpText();
    const QString usage =
        QStringLiteral("Usage: %1 [options]").arg(program) + options.mid(options.indexOf(u'\n'));

    CommandLine line;
    if (parser.isSet(help)) {
        line.request = CommandLine::Request::Help;
        line.text = usage;
    } else if (parser.isSet(version)) {
        line.request = CommandLine::Request::Version;
        line.text = QStringLiteral("Pelikon %1\n").arg(QLatin1String(build::kVersion));
    } else if (!parsed) {
        line.request = CommandLine::Request::Wrong;
        line.text = parser.errorText() + u'\n' + usage;
    } else {
        line.options.databasePath = parser.value(database);
        line.options.verbose = parser.isSet(verbose);
    }
    return line;
}

}  // namespace pelikon
