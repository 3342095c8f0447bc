// A message sent from the command line is the message the send dialog sends: the same request,
// byte for byte, and the same history row.
#include <gtest/gtest.h>

#include "support/command_line_send.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {
namespace {

using test::SendDialogTest;

TEST_F(SendDialogTest, TheCommandLineSendsWhatTheDialogSends) {
    const int clients = add(0, QStringLiteral("Клиенты"));
    add(clients, QStringLiteral("Анна"), QStringLiteral("79161112233"));
    add(clients, QStringLiteral("Борис"), QStringLiteral("79031112233"));
    const QString text = QStringLiteral("Скидка 10%? Да = да & нет\nдо пятницы");
    prepareFor(clients);
    send(text);
    const std::string fromDialog = sendRequest().target;
    ASSERT_EQ(historyRows(), 1);
    const QString dialogTo = history(2);
    const QString dialogText = history(3);
    const QString sender = senderBox().currentText();

    // The user's own profile, as the command line finds it: the same gateway and login.
    server_.clearRecord();
    test::sendGroupFromCommandLine(QStringLiteral(PELIKON_PROGRAM), server_.baseUrl(), test::kDemo,
                                   data_.filePath(QStringLiteral("pelko.lst")),
                                   QStringLiteral("Клиенты"), sender, text);

    EXPECT_EQ(sendRequest().target, fromDialog);
    ASSERT_EQ(historyRows(), 2);
    EXPECT_EQ(history(2), dialogTo);
    EXPECT_EQ(history(3), dialogText);
}

}  // namespace
}  // namespace pelikon
