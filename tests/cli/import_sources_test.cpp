// `contacts import` reads a regular file or standard input, and never more than the import's
// limit: what never ends is refused at once or stopped one byte past 50 MB.
#include <QProcess>

#include "command_line_fixture.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pelikon {
namespace {

using test::Result;

class ImportSources : public test::CommandLineTest {};

#ifdef Q_OS_UNIX
TEST_F(ImportSources, WhatIsNoFileIsRefusedWithItsNameAndNothingIsImported) {
    const QString fifo = home.filePath(QStringLiteral("contacts.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"), "«/dev/zero» — не файл, а устройство"},
        {fifo, "не файл, а именованный канал"},
        {home.path(), "папка, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Result result = run({"contacts", "import", c.path}, {}, false);
        EXPECT_EQ(result.status, 9);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.says))) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.path)) << result.err.toStdString();
    }
    const Result list = run({"contacts", "list"}, {}, false);
    EXPECT_EQ(list.out, "Клиенты\tАнна\t+79161112233\nКлиенты\tБорис\t+79031112233\n");
}

// Whatever reads it: a file to import, a message's text, the password's line.
TEST_F(ImportSources, AnEndlessStandardInputStopsPastTheLimit) {
    const QStringList commands[] = {
        {"contacts", "import", "-"},
        {"send", "--to", "79161234567", "--dry-run"},
        {"balance", "--password-stdin"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setStandardInputFile(QStringLiteral("/dev/zero"));
        process.start(QStringLiteral(PELIKON_PROGRAM),
                      command + QStringList{"--database", bookPath});
        const Result result = finished(process);
        EXPECT_EQ(result.status, 9);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Стандартный ввод больше 50 МБ")))
            << result.err.toStdString();
    }
}
#endif

}  // namespace
}  // namespace pelikon
