#include "app/startup_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace pelikon {

StartupOptions parseStartupOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pelikon: отправка коротких текстовых сообщений на сотовые телефоны"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Файл контактной книги (pelko.lst)."),
                                      QStringLiteral("PATH"));
    parser.addOption(database);
    parser.process(arguments);

    StartupOptions options;
    options.databasePath = parser.value(database);
    return options;
}

}  // namespace pelikon
