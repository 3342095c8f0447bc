// The import's one reader of files and standard input: bounded whatever the source claims, and
// only regular files.
#include "contacts/core/import_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "base/error.h"
#include "contacts/core/import_source.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelikon {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// A source that never ends and reports no size, as a terminal or /dev/zero on standard input:
// it counts what was taken from it.
class EndlessSource : public QIODevice {
  public:
    EndlessSource() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 taken = 0;

  protected:
    qint64 readData(char* data, qint64 size) override {
        std::fill_n(data, size, 'a');
        taken += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

class ImportFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A file of `size` bytes ('a' at its start and end, holes between: nothing real is
    // written for 50 MB).
    QString file(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(size));
        if (size > 0) {
            out.write("a");
            out.seek(size - 1);
            out.write("z");
        }
        return path;
    }

    QTemporaryDir dir;
    const QString bookPath = dir.filePath(QStringLiteral("pelko.lst"));
};

TEST_F(ImportFileTest, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElse) {
    struct Case {
        const char* why;
        std::function<QString()> path;
        std::optional<qint64> size;  // what is read; none when refused
        const char* says;            // the refusal's words, besides the path
    };
    const Case cases[] = {
        {"a small file", [&] { return file(QStringLiteral("a.csv"), 100); }, 100, nullptr},
        {"an empty file, for the import to say so",
         [&] { return file(QStringLiteral("e.csv"), 0); }, 0, nullptr},
        {"exactly at the limit",
         [&] { return file(QStringLiteral("limit.csv"), kImportFileLimit); }, kImportFileLimit,
         nullptr},
        {"one byte over", [&] { return file(QStringLiteral("over.csv"), kImportFileLimit + 1); },
         std::nullopt, "больше 50 МБ"},
        {"a missing file", [&] { return dir.filePath(QStringLiteral("none.csv")); }, std::nullopt,
         "нет"},
        {"a folder", [&] { return dir.path(); }, std::nullopt, "папка, а не файл"},
        {"the book's own file", [&] { return bookPath + QStringLiteral("-wal"); }, std::nullopt,
         "файл книги контактов"},
#ifdef Q_OS_UNIX
        {"a named pipe nobody writes to",
         [&] {
             const QString path = dir.filePath(QStringLiteral("fifo"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         std::nullopt, "не файл, а именованный канал"},
        {"a device that never ends", [] { return QStringLiteral("/dev/zero"); }, std::nullopt,
         "не файл, а устройство"},
        {"a link to such a device",
         [&] {
             const QString path = dir.filePath(QStringLiteral("zero.csv"));
             EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
             return path;
         },
         std::nullopt, "не файл, а устройство"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = c.path();
        if (c.size) {
            const QByteArray bytes = readImportFile(path, bookPath);
            EXPECT_EQ(bytes.size(), *c.size);
            EXPECT_TRUE(*c.size == 0 || (bytes.startsWith('a') && bytes.endsWith('z')));
        } else {
            EXPECT_THAT(
                [&] { readImportFile(path, bookPath); },
                ThrowsMessage<Error>(AllOf(HasSubstr(path.toStdString()), HasSubstr(c.says))));
        }
    }
}

#ifdef Q_OS_UNIX
// A file of /proc reports a size of 0 and still holds text.
TEST_F(ImportFileTest, ReadsAFileThatReportsNoSize) {
    const QString path = QStringLiteral("/proc/self/status");
    ASSERT_EQ(QFile(path).size(), 0);
    EXPECT_TRUE(readImportFile(path, bookPath).contains("Name:"));
}

TEST_F(ImportFileTest, SaysAnUnreadableFileCannotBeRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString path = file(QStringLiteral("secret.csv"), 10);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    EXPECT_THAT([&] { readImportFile(path, bookPath); },
                ThrowsMessage<Error>(AllOf(HasSubstr("Нет прав на чтение"),
                                           HasSubstr(("«" + path + "»").toStdString()))));
}
#endif

// Standard input: read to its end, but an endless one is left one byte past the limit.
TEST(ImportStream, ReadsToTheEndButStopsOneBytePastTheLimit) {
    QByteArray limit(kImportFileLimit, 'a');
    QBuffer exact(&limit);
    ASSERT_TRUE(exact.open(QIODevice::ReadOnly));
    EXPECT_EQ(readImportStream(exact, QStringLiteral("Стандартный ввод")).size(), kImportFileLimit);

    EndlessSource endless;
    EXPECT_THAT([&] { readImportStream(endless, QStringLiteral("Стандартный ввод")); },
                ThrowsMessage<Error>(HasSubstr("Стандартный ввод больше 50 МБ")));
    EXPECT_EQ(endless.taken, kImportFileLimit + 1);
}

}  // namespace
}  // namespace pelikon
