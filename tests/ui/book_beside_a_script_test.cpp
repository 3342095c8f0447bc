// The window and a script on one book: the program lists the book's folder in a real file
// dialog, a command reads the book beside it, and a write the program makes afterwards is still
// in the book once both have ended. A dialog that opened the book's files in the program's
// process would have dropped SQLite's locks there on closing them; the command, taking itself
// for the last user, would then have removed the log the program went on writing into.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <memory>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "support/command_line_env.h"
#include "widgets/file_chooser.h"

namespace pelikon {
namespace {

// Whether the dialog's list shows every one of `names`: its model has then read what it shows
// of each (icon and type included).
bool lists(const QFileDialog& dialog, const QStringList& names) {
    const auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return false;
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QStringList listed;
    for (int row = 0; row < model->rowCount(folder); ++row)
        listed << model->fileName(model->index(row, 0, folder));
    for (const QString& name : names)
        if (!listed.contains(name)) return false;
    return true;
}

QStringList groups(const QString& path) {
    ContactBook book;
    book.open(path);
    QStringList names;
    for (const ContactRow& row : book.snapshot()->rows())
        if (row.kod == 0) names << row.name;
    return names;
}

// What `pelikon contacts list` prints of the book at `path`, run as a script beside the program.
QString listContacts(const QString& path) {
    QTemporaryDir home;
    QProcess script;
    script.setProcessEnvironment(test::commandLineEnvironment(home));
    script.start(
        QStringLiteral(PELIKON_PROGRAM),
        {QStringLiteral("contacts"), QStringLiteral("list"), QStringLiteral("--database"), path});
    EXPECT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QString::fromUtf8(script.readAllStandardOutput());
}

TEST(BookBesideAScript, AWriteAfterTheFileDialogListedTheBooksFolderIsKept) {
    // The dialog opens in the documents folder: the book lies there among the customer files.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".lst";
    const QString path = QDir(folder).filePath(name);
    struct Cleanup {
        QString path;
        ~Cleanup() {
            for (const char* end : {"", "-wal", "-shm", ".sender"}) QFile::remove(path + end);
        }
    } cleanup{path};

    auto book = std::make_unique<ContactBook>();
    book->open(path);
    book->addGroup(QStringLiteral("До"));
    ASSERT_TRUE(QFile::exists(path + "-wal"));

    bool listed = false;
    QTimer poll;
    poll.setInterval(10);
    int looks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        listed = lists(*dialog, {name, name + "-wal", name + "-shm"});
        if (listed || ++looks > 1000) dialog->reject();
    });
    poll.start();
    chooseFile({nullptr,
                FileRequest::Mode::Open,
                QStringLiteral("Импорт контактов"),
                QStringLiteral("Все файлы (*)"),
                {}});
    poll.stop();
    ASSERT_TRUE(listed) << "the dialog never listed the book's folder";

    // The script reads the book and ends; then the program writes.
    EXPECT_FALSE(listContacts(path).contains(QStringLiteral("Вера")));
    const int group = book->addGroup(QStringLiteral("После"));
    book->addContact(group, QStringLiteral("Вера"), QStringLiteral("79161234567"));

    // Another program sees the write at once, and it is there once the program has ended.
    EXPECT_TRUE(listContacts(path).contains(QStringLiteral("Вера")));
    book.reset();
    EXPECT_TRUE(groups(path).contains(QStringLiteral("После")));
}

}  // namespace
}  // namespace pelikon
