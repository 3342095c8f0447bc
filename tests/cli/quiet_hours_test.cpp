// Quiet hours on the command line: a mailing sent now inside them is refused unless --now says
// it goes all the same; --at puts it off and says when it will go; a message to one person goes.
// The quiet hours here are the two hours around now.
#include <QTime>

#include "command_line_fixture.h"
#include "support/demo_gateway.h"

namespace pelikon {
namespace {

using test::Result;

class QuietHoursCommands : public test::CommandLineTest {
  protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        const QTime now = QTime::currentTime();
        appendSetting("quietHours=1");
        appendSetting(("quietFrom=" + now.addSecs(-3600).toString("HH:mm")).toLatin1());
        appendSetting(("quietUntil=" + now.addSecs(3600).toString("HH:mm")).toLatin1());
    }
};

TEST_F(QuietHoursCommands, AMailingWaitsUnlessTheUserMeansIt) {
    struct Case {
        const char* what;
        QStringList send;
        int status;
        std::size_t sent;
        const char* told;
    };
    const QStringList two{"send", "--to", "79161112233,79031112233", "--yes", "--text", "Скидки"};
    const QString soon =
        QDateTime::currentDateTime().addSecs(30 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const Case cases[] = {
        {"a mailing now", two, 9, 0, "Сейчас тихие часы"},
        {"a mailing with --now", two + QStringList{"--now"}, 0, 1, "успешно"},
        {"a mailing put off into them", two + QStringList{"--at", soon}, 0, 0,
         "попадает в тихие часы"},
        {"one person",
         {"send", "--to", "79161112233", "--yes", "--text", "Заказ готов"},
         0,
         1,
         "успешно"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service->clearRecord();
        const Result result = run(c.send);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        EXPECT_EQ(test::sentNumbers(*service).size(), c.sent);
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.told)))
            << result.out.toStdString() << result.err.toStdString();
    }
}

}  // namespace
}  // namespace pelikon
