// The windows as a user on a Russian desktop meets them, rendered offscreen with the fonts the
// system has: every text of the fixed-size windows shows whole, and every field of the newer
// windows is named by its label (its Alt key works, a screen reader names it).
#include "support/window_texts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include "app/settings_dialog.h"
#include "contact_windows_fixture.h"
#include "contacts/ui/history_window.h"
#include "contacts/ui/import_dialog.h"
#include "contacts/ui/stop_list_window.h"
#include "messaging/core/outbox.h"
#include "messaging/core/scheduled_message.h"
#include "messaging/core/send_preview.h"
#include "messaging/ui/outbox_edit_dialog.h"
#include "messaging/ui/outbox_window.h"
#include "messaging/ui/preview_dialog.h"
#include "messaging/ui/send_dialog.h"
#include "messaging/ui/send_time_dialog.h"
#include "support/modal.h"
#include "support/people.h"
#include "support/qt_printers.h"
#include "widgets/text_prompt.h"

namespace pelikon {
namespace {

using test::clippedTexts;
using test::control;
using test::labelFaults;

// A long group name, as customers' groups are named.
const QString kLongGroup = QStringLiteral("Постоянные клиенты салона на Садовой");

class WindowTextsTest : public test::ContactWindowsTest {};

TEST_F(WindowTextsTest, TheTextsOfTheFixedWindowsShowWholeInTheSystemsFont) {
    // "Настройки", each tab.
    TForm4& settings = *dialogs().settings;
    settings.show();
    auto* tabs = control<QTabWidget>(settings, "PageControl1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_EQ(clippedTexts(settings), QStringList());
    }
    settings.close();

    // "Отправка SMS" to a group with a long name: "Кому:" holds its caption whole.
    const int group = addGroup(kLongGroup);
    addContact(group, QStringLiteral("Анна"), QStringLiteral("79161112233"));
    select(group);
    TForm5& send = *dialogs().send;
    send.prepare();
    EXPECT_EQ(control<QLabel>(send, "Label4")->text(),
              QStringLiteral("Группа : ") + kLongGroup + QStringLiteral(" (контактов 1)"));
    EXPECT_EQ(clippedTexts(send), QStringList());
    // Another recipient takes the designed size again.
    select(addContact(group, QStringLiteral("Ян"), QStringLiteral("79161112234")));
    send.prepare();
    EXPECT_EQ(send.width(), 516);
    EXPECT_EQ(clippedTexts(send), QStringList());
    // A caption longer than the screen holds is cut, and whole in its tool tip.
    const QString endless = QString(40, u'ж') + QStringLiteral(" ") + QString(200, u'щ');
    const int wide = addGroup(endless);
    addContact(wide, QStringLiteral("Анна"), QStringLiteral("79161112235"));
    select(wide);
    send.prepare();
    auto* caption = control<QLabel>(send, "Label4");
    EXPECT_LE(send.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    EXPECT_TRUE(caption->text().endsWith(u'…')) << caption->text().toStdString();
    EXPECT_EQ(caption->toolTip(),
              QStringLiteral("Группа : ") + endless + QStringLiteral(" (контактов 1)"));
    send.close();

    // The history's "Дата" and "Время" hold a date and a time whole.
    book().appendHistory(QStringLiteral("Анна (+79161112233)"), QStringLiteral("Привет"), {});
    book().reopenHistory();
    main().ToolButton8Click();
    const QAbstractItemView* grid = control<QTableView>(*dialogs().history, "DBGrid1");
    const QHeaderView& header =
        *control<QTableView>(*dialogs().history, "DBGrid1")->horizontalHeader();
    for (const int column : {0, 1}) {
        const QModelIndex cell = grid->model()->index(0, column);
        SCOPED_TRACE(cell.data().toString().toStdString());
        EXPECT_GE(header.sectionSize(column), grid->sizeHintForColumn(column));
        EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column));
    }
}

// An outbox message to open the outbox's windows on.
int scheduled(ContactBook& book) {
    const QDateTime due = QDateTime::currentDateTime().addDays(1);
    const ScheduledMessage message = scheduleMessage(
        {test::twoClients(), QStringLiteral("Привет, {имя}!"), false, {}, {}, {}}, due);
    return Outbox(book).add(*message.entry);
}

TEST_F(WindowTextsTest, EveryFieldOfTheNewWindowsIsNamedByItsLabel) {
    const int id = scheduled(book());
    const Clock clock{};

    OutboxWindow& outbox = *dialogs().outbox;
    outbox.show();
    EXPECT_EQ(labelFaults(outbox, {QStringLiteral("Entries")}), QStringList()) << "outbox";
    outbox.close();

    OutboxEditDialog edit(*Outbox(book()).entry(id), clock);
    edit.show();
    EXPECT_EQ(labelFaults(edit), QStringList()) << "changing a message";

    SendTimeDialog later(clock, {});
    later.show();
    EXPECT_EQ(labelFaults(later), QStringList()) << "send later";

    StopListWindow& stopList = *dialogs().stopList;
    stopList.show();
    EXPECT_EQ(labelFaults(stopList, {QStringLiteral("Numbers")}), QStringList()) << "stop list";
    stopList.close();

    // A personal text's preview: each recipient's text is named by its caption.
    SendPreviewDialog preview(
        previewSend(test::twoClients(), QStringLiteral("Привет, {имя}!"), false));
    preview.show();
    EXPECT_EQ(labelFaults(preview), QStringList()) << "preview";

    // The import's preview of a table.
    ContactImportDialog import(book(), QStringLiteral("клиенты.csv"),
                               QStringLiteral("Имя;Телефон\nАнна;+79161112233\n").toUtf8());
    import.show();
    EXPECT_EQ(labelFaults(import, {QStringLiteral("preview")}), QStringList()) << "import";

    // A template's name.
    QWidget parent;
    const bool asked = test::inModal<QInputDialog>(
        [&] {
            askText({&parent,
                     QStringLiteral("Сохранить как шаблон"),
                     QStringLiteral("Имя шаблона:"),
                     QString(),
                     255,
                     {}});
        },
        [&](QInputDialog& dialog) {
            EXPECT_EQ(labelFaults(dialog), QStringList()) << "template name";
        });
    EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace pelikon
