// The import's preview as the user works it: which group it offers, where the numbers come
// from, what the verdicts do as the user tries other choices, and a file read in an encoding
// that does not fit it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableWidget>
#include <map>

#include "contact_files_fixture.h"
#include "contacts/ui/import_dialog.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::ContactFilesTest;
using test::control;
using test::inNextModal;
using test::previewCell;

// Ctrl+I offers the group selected in the tree; with a contact selected, a new group named after
// the file.
TEST_F(ContactFilesTest, TheImportOffersTheSelectedGroupOrOneNamedAfterTheFile) {
    const int clients = addGroup(QStringLiteral("Клиенты"));
    const int anna = addContact(clients, QStringLiteral("Анна"), QStringLiteral("79161112233"));
    answer = write(QStringLiteral("Покупатели.csv"),
                   QStringLiteral("Имя;Телефон\nБорис;+79031112233\n").toUtf8());
    struct Case {
        int selected;
        const char* offered;
    };
    for (const Case& c :
         {Case{clients, "Клиенты"}, Case{generalGroup(), "Общая"}, Case{anna, "Покупатели"}}) {
        SCOPED_TRACE(c.offered);
        select(c.selected);
        QString offered;
        QString into;
        inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
            offered = control<QComboBox>(dialog, "group")->currentText();
            into = previewCell(dialog, 0, 3);
        });
        action("ImportShortcut")->trigger();
        EXPECT_EQ(offered, QString::fromUtf8(c.offered));
        EXPECT_EQ(into, QString::fromUtf8(c.offered));
    }
}

// The phone column the user picks is where every number comes from; without a pick, the file's
// other phone columns fill in for an empty cell, and each row says which column gave its number.
TEST_F(ContactFilesTest, ThePhoneColumnChosenDecidesTheNumber) {
    answer =
        write(QStringLiteral("клиенты.csv"), QStringLiteral("Имя;Мобильный;Рабочий телефон;Город\n"
                                                            "Анна;+79161112233;;Москва\n"
                                                            "Борис;;+79031112233;Тверь\n"
                                                            "Вера;+79261112233;+79051112233;\n")
                                                 .toUtf8());
    struct Case {
        const char* picked;  // none: as the file's header says
        QStringList phones;  // each row's number, or its verdict
        QStringList from;    // the column each number came from; empty: not shown
    };
    const QString letters = QStringLiteral("пропущен: в номере есть буквы или лишние знаки");
    const QString none = QStringLiteral("пропущен: нет номера");
    const Case cases[] = {
        {nullptr,
         {"+79161112233", "+79031112233", "+79261112233"},
         {"Мобильный", "Рабочий телефон", "Мобильный"}},
        {"Рабочий телефон", {none, "+79031112233", "+79051112233"}, {}},
        {"Город", {letters, letters, none}, {}},
        {"—", {none, none, none}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked ? c.picked : "as the file says");
        inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
            auto* phone = control<QComboBox>(dialog, "phoneColumn");
            if (c.picked) {
                phone->setCurrentIndex(phone->findText(QString::fromUtf8(c.picked)));
                EXPECT_EQ(phone->currentText(), QString::fromUtf8(c.picked));
            }
            auto* preview = control<QTableWidget>(dialog, "preview");
            for (int row = 0; row < 3; ++row) {
                SCOPED_TRACE(row);
                const QString verdict = previewCell(dialog, row, 4);
                EXPECT_EQ(
                    verdict == QStringLiteral("новый") ? previewCell(dialog, row, 2) : verdict,
                    c.phones[row]);
                EXPECT_EQ(preview->isColumnHidden(5), c.from.isEmpty());
                if (!c.from.isEmpty()) {
                    EXPECT_EQ(previewCell(dialog, row, 5), c.from[row]);
                }
            }
            const QString summary = control<QLabel>(dialog, "summary")->text();
            if (!c.picked) {
                EXPECT_TRUE(summary.contains(
                    QStringLiteral("Номер берётся из столбца «Мобильный», а где он пуст — из "
                                   "«Рабочий телефон».")))
                    << summary.toStdString();
            }
            if (c.picked && QString::fromUtf8(c.picked) == QStringLiteral("—")) {
                EXPECT_TRUE(summary.startsWith(QStringLiteral("Столбец с телефоном не выбран")))
                    << summary.toStdString();
                EXPECT_FALSE(control<QPushButton>(dialog, "importButton")->isEnabled());
            }
        });
        action("ImportContacts")->trigger();
    }
}

// Trying another phone column and going back, or taking the first row for a header and back,
// changes nothing for the rows below it.
TEST_F(ContactFilesTest, TheVerdictsStayWhenTheUserTriesOtherChoicesAndGoesBack) {
    answer = write(QStringLiteral("клиенты.csv"),
                   QStringLiteral("Имя;Телефон;Город\nАнна;+79161112233;Москва\nБорис;;Тверь\n"
                                  "Вера;8 926 111-22-33;\n")
                       .toUtf8());
    inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
        auto* phone = control<QComboBox>(dialog, "phoneColumn");
        auto* header = control<QCheckBox>(dialog, "headerRow");
        // Each file line's verdict.
        const auto verdicts = [&] {
            std::map<QString, QString> found;
            for (int row = 0; row < control<QTableWidget>(dialog, "preview")->rowCount(); ++row)
                found[previewCell(dialog, row, 0)] = previewCell(dialog, row, 4);
            return found;
        };
        const std::map<QString, QString> before = verdicts();
        ASSERT_EQ(before.size(), 3u);
        EXPECT_EQ(before.at(QStringLiteral("3")), QStringLiteral("пропущен: нет номера"));

        for (const char* column : {"Город", "Телефон"})
            phone->setCurrentIndex(phone->findText(QString::fromUtf8(column)));
        EXPECT_EQ(verdicts(), before) << "Город stays a fallback after going back";

        ASSERT_TRUE(header->isChecked());
        header->click();
        std::map<QString, QString> without = verdicts();
        EXPECT_EQ(without.size(), 4u) << "the first row is a person now";
        without.erase(QStringLiteral("1"));
        EXPECT_EQ(without, before);
        header->click();
        EXPECT_EQ(verdicts(), before);
    });
    action("ImportContacts")->trigger();
}

// A file read in an encoding that does not fit it says so, and its columns stay to be seen.
TEST_F(ContactFilesTest, AWrongEncodingIsSaidAndTheColumnsStay) {
    QStringEncoder cp1251("windows-1251");
    answer = write(QStringLiteral("clients.csv"),
                   cp1251(QStringLiteral("ФИО;Телефон\r\nЁжиков Павел;9161112233\r\n")));
    inNextModal<ContactImportDialog>([&](ContactImportDialog& dialog) {
        auto* encoding = control<QComboBox>(dialog, "encoding");
        ASSERT_EQ(encoding->currentText(), "Windows-1251");
        for (const char* chosen : {"UTF-8", "Windows-1251"}) {
            SCOPED_TRACE(chosen);
            const bool wrong = QByteArray(chosen) == "UTF-8";
            encoding->setCurrentText(QString::fromLatin1(chosen));
            const QString summary = control<QLabel>(dialog, "summary")->text();
            EXPECT_EQ(
                summary.startsWith(QStringLiteral("Буквы файла не подходят к кодировке UTF-8")),
                wrong)
                << summary.toStdString();
            for (const char* name : {"phoneColumn", "nameColumns", "headerRow", "encoding"})
                EXPECT_TRUE(control<QWidget>(dialog, name)->isVisibleTo(&dialog)) << name;
            EXPECT_EQ(control<QPushButton>(dialog, "importButton")->isEnabled(), !wrong);
        }
        EXPECT_EQ(previewCell(dialog, 0, 1), "Ёжиков Павел");
    });
    action("ImportContacts")->trigger();
}

}  // namespace
}  // namespace pelikon
