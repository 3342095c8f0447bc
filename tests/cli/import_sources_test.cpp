// `contacts import` reads a regular file or standard input, and never more than the import's
// limit: what never ends is refused at once or stopped one byte past 50 MB; its switches say
// what the first row is and whether the file's groups count.
#include <QFile>
#include <QProcess>

#include "command_line_fixture.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pelikon {
namespace {

using test::Result;

class ImportSources : public test::CommandLineTest {};

// --header/--no-header decide what the first row is; --no-file-groups keeps everyone in
// --group's group. A first row without a known column name is a person with a verdict.
TEST_F(ImportSources, HeaderAndFileGroupSwitchesDecideWhereEachRowGoes) {
    const auto write = [this](const char* name, const char* utf8) {
        const QString path = home.filePath(QString::fromUtf8(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(utf8);
        return path;
    };
    const QString headless = write("list.csv",
                                   "Кто;8 916 555-00-01 доб. 12;Знакомые\n"
                                   "Вера;8 916 555-00-02;Знакомые\n"
                                   "Глеб;8 916 555-00-03;Знакомые\n");
    struct Case {
        QStringList options;
        const char* says;
    };
    const Case cases[] = {
        // The guess: no cell names a column, so the first row is a person, skipped for its
        // extension, and every row of the file is counted.
        {{}, "новых контактов 2, повторов 0, пропущено 1."},
        {{"--no-header"}, "новых контактов 2, повторов 0, пропущено 1."},
        {{"--header"}, "новых контактов 2, повторов 0, пропущено 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const Result result =
            run(QStringList{"contacts", "import", headless, "--dry-run"} + c.options, {}, false);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(c.says))) << result.out.toStdString();
    }
    EXPECT_EQ(run({"contacts", "import", headless, "--header", "--no-header"}, {}, false).status,
              2);

    const QString grouped = write("grouped.csv",
                                  "ФИО;Телефон;Группа\n"
                                  "Вера;8 916 555-00-02;Поставщики\n"
                                  "Глеб;8 916 555-00-03;Поставщики\n");
    const Result imported =
        run({"contacts", "import", grouped, "--group", "Клиенты", "--no-file-groups"}, {}, false);
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const QString list = run({"contacts", "list"}, {}, false).out;
    EXPECT_TRUE(list.contains(QStringLiteral("Клиенты\tВера\t+79165550002"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("Клиенты\tГлеб\t+79165550003"))) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("Поставщики"))) << list.toStdString();
}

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
