#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "contact_windows_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "widgets/file_chooser.h"

namespace pelikon::test {

// Runs `body` in the next modal dialog of type T once it is up; one the body leaves open is
// closed with -1, so that a test fails on its checks instead of hanging.
template <typename T>
void inNextModal(std::function<void(T&)> body, int looks = 2000) {
    QTimer::singleShot(5, qApp, [body, looks] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (looks > 0) inNextModal<T>(body, looks - 1);
            return;
        }
        body(*dialog);
        if (dialog->isVisible()) dialog->done(-1);
    });
}

// Lets events run until `done` holds (at most a few seconds).
inline void waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
}

// A cell of the import preview's table, as the user reads it.
inline QString previewCell(QDialog& dialog, int row, int column) {
    const QTableWidgetItem* item = control<QTableWidget>(dialog, "preview")->item(row, column);
    return item ? item->text() : QString();
}

// The program's windows with contact files to import and a file dialog that answers `answer`.
class ContactFilesTest : public ContactWindowsTest {
  protected:
    void SetUp() override {
        ContactWindowsTest::SetUp();
        ASSERT_TRUE(files.isValid());
        previous = setFileHandler([this](const FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { setFileHandler(previous); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    QAction* action(const char* name) { return control<QAction>(main(), name); }
    std::vector<std::pair<QString, QString>> contactsOf(const QString& group) {
        std::vector<std::pair<QString, QString>> found;
        int id = -1;
        for (const ContactRow& row : book().snapshot()->rows()) {
            if (row.kod == 0 && row.name == group) id = row.id;
            if (row.kod != 0 && row.kod == id) found.emplace_back(row.name, row.tel);
        }
        return found;
    }

    QTemporaryDir files;
    QString answer;
    std::vector<FileRequest> requests;
    FileHandler previous;
};

}  // namespace pelikon::test
