// Numbers typed on the command line: one number written several ways is sent once, and a
// trailing comma is no number.
#include <QJsonDocument>
#include <QJsonObject>

#include "command_line_fixture.h"

namespace pelikon {
namespace {

using test::Result;

class SendNumbers : public test::CommandLineTest {};

TEST_F(SendNumbers, ANumberWrittenTwoWaysIsSentOnce) {
    // All three spellings come down to 79161234567, so one recipient stays and the other two count
    // as merged repeats. The empty piece after the last comma is neither a recipient nor a repeat.
    const Result dry = run({"send", "--to", "8 916 123-45-67,+7 (916) 123-45-67,9161234567,",
                            "--text", "Тест", "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    const QJsonObject planned = QJsonDocument::fromJson(dry.out.toUtf8()).object();
    EXPECT_EQ(planned.value("recipientCount").toInt(), 1);
    EXPECT_EQ(planned.value("repeatsMerged").toInt(), 2);
    EXPECT_EQ(planned.value("smsTotal").toInt(), 1);

    const Result sent =
        run({"send", "--to", "8 916 123-45-67,+7 (916) 123-45-67", "--text", "Тест", "--yes"});
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    // Only requests that carry a msg parameter are sends; the rest of the record would spoil the
    // count.
    std::vector<emulator::RecordedRequest> sends;
    for (const auto& request : service->requests())
        if (request.param("msg")) sends.push_back(request);
    ASSERT_EQ(sends.size(), 1u);
    // The gateway's tel list ends each number with a comma, so one number still has one after it.
    EXPECT_EQ(sends[0].param("tel"), "79161234567,");
    EXPECT_EQ(sends[0].param("smsCount"), "1");
    EXPECT_EQ(service->account(test::kLogin)->balance, 99);
}

}  // namespace
}  // namespace pelikon
