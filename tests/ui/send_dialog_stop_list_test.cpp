// The send dialog and the stop list: the numbers that asked not to be written to are left out
// of a group send and of a personal one, the status bar says how many, and a send to none but
// them is refused before anything leaves.
#include <QDateTime>

#include "contacts/core/stop_list.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

class SendDialogStopListTest : public test::SendDialogTest {
  protected:
    int groupOfTwo() {
        const int group = add(0, QStringLiteral("Клиенты"));
        add(group, QStringLiteral("Анна"), QStringLiteral("79001110001"));
        add(group, QStringLiteral("Борис"), QStringLiteral("79001110002"));
        return group;
    }
};

TEST_F(SendDialogStopListTest, StoppedNumbersAreLeftOutAndCounted) {
    struct Case {
        const char* what;
        QString text;
        QStringList stopped;
        QString smsPanel;
        std::vector<std::string> sent;
        QString told;  // a part of the last box
    };
    const Case cases[] = {
        {"none stopped",
         QStringLiteral("Скидки"),
         {},
         QStringLiteral("SMS: 2"),
         {"79001110001,79001110002,"},
         QStringLiteral("успешно")},
        {"one stopped",
         QStringLiteral("Скидки"),
         {QStringLiteral("79001110002")},
         QStringLiteral("SMS: 1"),
         {"79001110001,"},
         QStringLiteral("успешно")},
        {"personal, one stopped",
         QStringLiteral("{имя}, скидки"),
         {QStringLiteral("79001110001")},
         QStringLiteral("SMS: 1"),
         {"79001110002,"},
         QStringLiteral("успешно")},
        {"all stopped",
         QStringLiteral("Скидки"),
         {QStringLiteral("79001110001"), QStringLiteral("79001110002")},
         QStringLiteral("SMS: 0"),
         {},
         allStoppedText()},
    };
    const int group = groupOfTwo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopList list(book_.file());
        for (const StopEntry& entry : list.entries()) list.remove(entry.number);
        list.addAll(c.stopped, {}, QDateTime::currentDateTimeUtc());
        server_.clearRecord();
        boxes_.boxes.clear();
        prepareFor(group);
        test::paste(editor(), c.text);
        if (!c.stopped.isEmpty()) {
            EXPECT_TRUE(panel(2).contains(stoppedText(int(c.stopped.size()))))
                << panel(2).toStdString();
        }
        if (!c.text.contains(u'{')) {
            EXPECT_EQ(panel(1), c.smsPanel);
        }
        sendButton().click();
        EXPECT_EQ(test::sentNumbers(server_), c.sent);
        ASSERT_FALSE(boxes_.boxes.isEmpty());
        EXPECT_TRUE(boxes_.boxes.back().text.contains(c.told))
            << boxes_.boxes.back().text.toStdString();
    }
}

}  // namespace
}  // namespace pelikon
