/*
 * Drives contact import, contact export and the history grid through the program's own windows,
 * then compares the book's rows, the recorded message boxes and the saved files with what is
 * expected. The file dialog is replaced by a handler that logs the request and returns `answer`,
 * so `answer` has to be set before an action is triggered. The import preview is modal: its checks
 * are queued with inNextModal first, and run while the trigger or drop that opened it is still
 * being handled. Message boxes pile up in `boxes_`, so tests that count them per case clear the
 * list before acting.
 */
#include "contacts/ui/contact_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <functional>
#include <map>

#include "contact_files_fixture.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/import_source.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/import_dialog.h"
#include "support/qt_printers.h"
#include "widgets/file_chooser.h"

namespace pelikon {
namespace {

using test::ContactFilesTest;
using test::control;
using test::inNextModal;
using test::previewCell;
using test::waitFor;

TEST_F(ContactFilesTest, AFileDroppedOnTheTreeIsPreviewedThenWrittenIntoAGroupNamedAfterIt) {
    // The rows cover a quoted field that holds the separator, two ways of writing a phone and a
    // contact with no phone. The base name of the file, without ".csv", is what the group is
    // expected to be called.
    const QString path = write(
        QStringLiteral("Покупатели.csv"),
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("Имя;Телефон\r\n\"Смирнова; Анна\";8 916 "
                                                    "123-45-67\r\nБорис;+7 (903) 000-11-22\r\n"
                                                    "Без номера;\r\n")
                                         .toUtf8());
    // isVisibleTo asks whether the hint would show along with the main window, so the answer does
    // not depend on that window being on screen.
    EXPECT_TRUE(control<QPushButton>(main(), "ImportHint")->isVisibleTo(&main()));
    // Set inside the queued body and checked at the end: if no preview appeared, the body's checks
    // would not run and could not fail.
    bool previewed = false;
    inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
        previewed = true;
        // Nothing is written before the user confirms.
        EXPECT_TRUE(contactsOf(QStringLiteral("Покупатели")).empty());
        EXPECT_EQ(control<QComboBox>(dialog, "group")->currentText(), "Покупатели");
        EXPECT_EQ(control<QLabel>(dialog, "summary")->text(),
                  "Новых контактов: 2. Повторов: 0. Пропущено: 1. Новые группы: Покупатели.");
        EXPECT_EQ(previewCell(dialog, 0, 1), "Смирнова; Анна");
        EXPECT_EQ(previewCell(dialog, 0, 2), "+79161234567");
        EXPECT_EQ(previewCell(dialog, 2, 0), "4");  // the file's line of the skipped row
        EXPECT_TRUE(previewCell(dialog, 2, 4).startsWith("пропущен"))
            << previewCell(dialog, 2, 4).toStdString();
        QTest::mouseClick(control<QPushButton>(dialog, "importButton"), Qt::LeftButton);
    });

    // Qt delivers an item view's drag and drop events to its viewport, so they are sent there and
    // not to the tree itself.
    auto* viewport = tree().viewport();
    // Both events keep only a pointer to this object, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The import is not assumed to be finished when sendEvent returns. The wait gives up after
    // about five seconds, and the checks below then report what is missing.
    waitFor([&] { return !contactsOf(QStringLiteral("Покупатели")).empty(); });

    EXPECT_TRUE(previewed);
    // The book holds bare digits: "8 916 123-45-67" is previewed as +79161234567 and stored as
    // 79161234567. The row without a phone is absent.
    const std::vector<std::pair<QString, QString>> expected = {{"Смирнова; Анна", "79161234567"},
                                                               {"Борис", "79030001122"}};
    EXPECT_EQ(contactsOf(QStringLiteral("Покупатели")), expected);
    // The tree shows the group the contacts went to; the empty book's hint has gone.
    EXPECT_EQ(book().current()->name, "Покупатели");
    EXPECT_EQ(treeModel().data(tree().currentIndex()).toString(), "Покупатели");
    EXPECT_FALSE(control<QPushButton>(main(), "ImportHint")->isVisibleTo(&main()));
    // The user is told what was added, and where.
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(boxes_.back().icon, BoxIcon::Information);
    EXPECT_EQ(boxes_.back().text,
              "Добавлено контактов: 2 — в группу «Покупатели».\n"
              "Повторов не добавлено: 0. Пропущено: 1.");
}

TEST_F(ContactFilesTest, AnotherEncodingIsShownAtOnceAndACancelWritesNothing) {
    // The group has to exist before the import so that the preview can offer it as a target.
    const int clients = addGroup(QStringLiteral("Клиенты"));
    QStringEncoder cp1251("windows-1251");
    answer = write(QStringLiteral("clients.txt"),
                   cp1251(QStringLiteral("ФИО;Мобильный\r\nЁжиков Павел;9161112233\r\n")));
    // Collects the same cell under three encodings: as detected, misread as KOI8-R, and switched
    // back. The third must equal the first, which shows that a wrong choice does no lasting harm
    // to the preview.
    std::vector<QString> names;
    inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
        auto* encoding = control<QComboBox>(dialog, "encoding");
        EXPECT_EQ(encoding->currentText(), "Windows-1251");
        names.push_back(previewCell(dialog, 0, 1));
        encoding->setCurrentText(QStringLiteral("KOI8-R"));
        names.push_back(previewCell(dialog, 0, 1));
        encoding->setCurrentText(QStringLiteral("Windows-1251"));
        names.push_back(previewCell(dialog, 0, 1));
        // An existing group takes the rows when it is chosen.
        control<QComboBox>(dialog, "group")->setCurrentText(QStringLiteral("Клиенты"));
        EXPECT_EQ(previewCell(dialog, 0, 3), "Клиенты");
        QTest::mouseClick(control<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    });
    action("ImportContacts")->trigger();

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, FileRequest::Mode::Open);
    // Guards the indexing below and also proves that the dialog's body ran to its third reading.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Ёжиков Павел");
    EXPECT_NE(names[1], names[0]);
    EXPECT_EQ(names[2], names[0]);
    EXPECT_TRUE(contactsOf(QStringLiteral("Клиенты")).empty());
    // Groups are rows too: one for the general group a new book starts with and one for "Клиенты",
    // so 2 means no contact was added.
    EXPECT_EQ(book().snapshot()->size(), 2);
    (void)clients;
}

TEST_F(ContactFilesTest, AFileThatIsNotAContactListSaysWhyAndCannotBeImported) {
    // The name says CSV but the content begins as a PDF. The summary has to mention PDF, which can
    // only come from the bytes.
    answer = write(QStringLiteral("price.csv"), QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj"));
    inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
        EXPECT_TRUE(control<QLabel>(dialog, "summary")->text().contains("PDF"));
        EXPECT_FALSE(control<QPushButton>(dialog, "importButton")->isEnabled());
    });
    action("ImportContacts")->trigger();
    EXPECT_EQ(book().snapshot()->size(), 1);
}

// The windows read through the import's one reader: a file over the limit, a folder or a
// device (dropped or chosen) is refused by name before the preview, and nothing is imported.
TEST_F(ContactFilesTest, WhatIsTooLargeOrNoFileIsRefusedBeforeThePreview) {
    const QString huge = write(QStringLiteral("huge.csv"), "Имя;Телефон\n");
    // One byte over is the smallest size past the limit, and the text itself is a valid header, so
    // size is the only ground for refusal.
    ASSERT_TRUE(QFile(huge).resize(kImportFileLimit + 1));  // sparse: nothing is really written
    struct Case {
        QString path;
        const char* says;
    };
    // The second path is the temporary folder that holds the huge file. /dev/zero never reaches an
    // end, so it has to be refused before anything tries to read it whole.
    const Case cases[] = {
        {huge, "больше 50 МБ"},
        {QFileInfo(huge).path(), "папка, а не файл"},
#ifdef Q_OS_UNIX
        {QStringLiteral("/dev/zero"), "не файл, а устройство"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Without this, the count of one below would include the boxes of earlier cases.
        boxes_.clear();
        answer = c.path;
        action("ImportContacts")->trigger();
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_EQ(boxes_.front().icon, BoxIcon::Error);
        EXPECT_TRUE(boxes_.front().text.contains(QString::fromUtf8(c.says)) &&
                    boxes_.front().text.contains(c.path))
            << boxes_.front().text.toStdString();
        EXPECT_EQ(book().snapshot()->size(), 1);
    }
}

// The book's own files are never written by an export nor read by an import or a drop: the
// book stays as it was, and the error box says why.
TEST_F(ContactFilesTest, TheBooksOwnFilesAreRefusedByImportExportAndDrop) {
    addContact(generalGroup(), QStringLiteral("Анна"), QStringLiteral("79161234567"));
    const int rows = book().snapshot()->size();
    struct Case {
        const char* what;
        QString file;
        std::function<void()> act;
    };
    // The "-wal" file is SQLite's write-ahead log, which belongs to the database as much as the
    // main file does. The last case calls the import function directly with its path, so `answer`
    // plays no part in it.
    const Case cases[] = {
        {"export onto the book", bookPath(), [&] { action("ExportContacts")->trigger(); }},
        {"import of its log", bookPath() + "-wal", [&] { action("ImportContacts")->trigger(); }},
        {"drop of the book", bookPath(),
         [&] { importContactsFromFile(&main(), book(), bookPath()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        answer = c.file;
        c.act();
        ASSERT_EQ(boxes_.size(), 1);
        EXPECT_EQ(boxes_.front().icon, BoxIcon::Error);
        EXPECT_TRUE(boxes_.front().text.contains(QStringLiteral("файл книги контактов")))
            << boxes_.front().text.toStdString();
        // The snapshot is only renewed on reopening, so this makes the count come from the stored
        // book and not from rows read before the attempt.
        book().reopenContacts();
        EXPECT_EQ(book().snapshot()->size(), rows);
    }
}

TEST_F(ContactFilesTest, TheSelectedGroupOrTheWholeBookIsSavedAsTheChosenFile) {
    const int clients = addGroup(QStringLiteral("Клиенты"));
    addContact(clients, QStringLiteral("Анна"), QStringLiteral("79161234567"));
    // A contact outside the selected group makes the two exports differ.
    addContact(generalGroup(), QStringLiteral("Борис"), QStringLiteral("79030001122"));
    select(clients);

    struct Case {
        BoxAnswer onlyGroup;
        const char* file;
        QByteArray expected;
    };
    // Yes saves the selected group only, No the whole book. Whole files are compared, so the byte
    // order mark, the CRLF line ends, the plus before the phone and the order of groups all count:
    // "Клиенты" precedes "Общая" although the general group's row is first in the book.
    const Case cases[] = {
        {BoxAnswer::Yes, "group.csv",
         "\xEF\xBB\xBF" +
             QStringLiteral("Группа;Имя;Телефон\r\nКлиенты;Анна;+79161234567\r\n").toUtf8()},
        {BoxAnswer::No, "book.csv",
         "\xEF\xBB\xBF" + QStringLiteral("Группа;Имя;Телефон\r\nКлиенты;Анна;+79161234567\r\n"
                                         "Общая;Борис;+79030001122\r\n")
                              .toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The question is asked while the action runs, so its reply has to be in place before the
        // trigger.
        program_.answerBoxesWith(c.onlyGroup);
        answer = files.filePath(QString::fromLatin1(c.file));
        action("ExportContacts")->trigger();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().mode, FileRequest::Mode::Save);
        QFile saved(answer);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), c.expected);
    }
    // The boxes are not cleared between the cases, so the front one is the first export's
    // question, which names the selected group.
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_TRUE(boxes_.front().text.contains("«Клиенты»"));

    // The same action writes vCard here; what changes is the extension of the chosen file.
    answer = files.filePath(QStringLiteral("book.vcf"));
    action("ExportContacts")->trigger();
    QFile vcard(answer);
    ASSERT_TRUE(vcard.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vcard.readAll().startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
}

TEST_F(ContactFilesTest, TheHistoryGridSavesAndCopiesItsRows) {
    // The semicolon in this message is also the CSV separator, so the field must come out in
    // quotes.
    book().appendHistory(QStringLiteral("Клиенты"), QStringLiteral("Скидка 10%; до пятницы"), {});
    book().appendHistory(QStringLiteral("+79161234567"), QStringLiteral("Заказ готов"), {});
    book().reopenHistory();
    TForm9& history = *dialogs().history;
    history.show();
    auto* grid = control<QTableView>(history, "DBGrid1");
    const QAbstractItemModel& model = *grid->model();
    // Builds the expected line from the grid's own model, so the copy check does not depend on how
    // the messages are sorted or how their dates are shown.
    const auto row = [&](int r, QChar separator) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << model.data(model.index(r, c)).toString();
        return cells.join(separator);
    };

    answer = files.filePath(QStringLiteral("history.csv"));
    control<QAction>(history, "ExportHistory")->trigger();
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(csv.startsWith(QStringLiteral("Дата;Время;Кому;Текст\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Скидка 10%; до пятницы\"\r\n")))
        << csv.toStdString();
    // One line end for the header and one for each of the two messages, the last included.
    EXPECT_EQ(csv.count(QStringLiteral("\r\n")), 3);

    grid->selectRow(1);
    control<QAction>(history, "CopyHistory")->trigger();
    // Copied cells are separated by tabs, and the row ends with a single newline, unlike the CRLF
    // of the saved file.
    EXPECT_EQ(QApplication::clipboard()->text(), row(1, u'\t') + u'\n');
    history.hide();
}

}  // namespace
}  // namespace pelikon
