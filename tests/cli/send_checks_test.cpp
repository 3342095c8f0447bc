// What is wrong with a send's text or recipients is the user's mistake (status 9), found before
// the gateway is asked anything: also with the gateway down, a send now as one put off. What a
// dry run shows is what the phones will show, and the history finds a text as it was typed.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "command_line_fixture.h"

namespace pelikon {
namespace {

using test::Result;

class SendChecks : public test::CommandLineTest {
  public:
    void SetUp() override {
        CommandLineTest::SetUp();
        ContactBook book;
        book.open(bookPath);
        const int guests = book.addGroup(QStringLiteral("Гости"));
        book.addContact(guests, QStringLiteral("Вера 😀"), QStringLiteral("79261112233"));
    }
    static QString tomorrow() {
        return QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 10:00");
    }
};

TEST_F(SendChecks, AreMadeBeforeTheSignInNowAndPutOff) {
    // Nothing listens there: a check made after the sign-in would end in status 7.
    writeSettings(QStringLiteral("http://127.0.0.1:9"));
    struct Case {
        const char* what;
        QStringList arguments;
        const char* said;  // a part of standard error
    };
    const Case cases[] = {
        {"unknown placeholder",
         {"--group", "Клиенты", "--text", "{имя}, скидка {цена}"},
         "«{цена}»"},
        {"typed numbers have no names",
         {"--to", "9161112233", "--text", "Привет, {имя}!"},
         "{имя|клиент}"},
        {"an emoji in the text", {"--to", "9161112233", "--text", "Привет 😀"}, "«😀» (U+1F600)"},
        {"an emoji in a name", {"--group", "Гости", "--text", "{имя}, ждём вас"}, "U+1F600"},
        {"longer than the editor takes",
         {"--to", "9161112233", "--text", QString(206, u'я')},
         "206 символов при пределе 205"},
        {"longer than the editor takes in translit",
         {"--to", "9161112233", "--translit", "--text", QString(236, u'ш')},
         "472 символов в транслите при пределе 470"},
        {"an empty text", {"--to", "9161112233", "--text", ""}, "пуст"},
    };
    for (const Case& c : cases) {
        for (const bool later : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (later ? " --at" : ""));
            QStringList arguments = QStringList{"send"} + c.arguments;
            if (later) arguments << "--at" << tomorrow();
            const Result result = run(arguments);
            EXPECT_EQ(result.status, 9) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.said))) << result.err.toStdString();
        }
    }
    EXPECT_TRUE(service->requests().empty());
}

// The editor's limit, with the cost told and --long to pass it; the limit itself still goes.
TEST_F(SendChecks, TheEditorsLimitHoldsUnlessLongIsGiven) {
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        int smsPerRecipient;  // in the dry run's document
    };
    const Case cases[] = {
        {"at the limit", {"--text", QString(205, u'я')}, 0, 3},
        {"one past it", {"--text", QString(206, u'я')}, 9, 0},
        {"one past it, asked for", {"--text", QString(206, u'я'), "--long"}, 0, 3},
        {"a long text asked for", {"--text", QString(3000, u'я'), "--long"}, 0, 43},
        {"Latin past 205 in translit", {"--text", QString(300, u'a'), "--translit"}, 0, 2},
        {"Latin past 205 without it", {"--text", QString(300, u'a')}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result =
            run(QStringList{"send", "--to", "9161112233", "--dry-run", "--json"} + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        const QJsonObject document = QJsonDocument::fromJson(result.out.toUtf8()).object();
        if (c.status == 0) {
            EXPECT_EQ(document.value("smsPerRecipient").toInt(), c.smsPerRecipient);
        } else {
            EXPECT_TRUE(result.err.contains("--long")) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains("SMS на каждого получателя"))
                << result.err.toStdString();
            EXPECT_EQ(document.value("status").toInt(), 9);
        }
    }
    EXPECT_EQ(sendRequests(), 0);
}

// "&" never reaches the phone, and a typed "*1" reads as "?" there: the dry run shows the text
// so, now as put off, plain as personal.
TEST_F(SendChecks, TheDryRunShowsWhatIsDelivered) {
    const Result plain =
        run({"send", "--to", "9161112233", "--text", "Борис & сыновья *1", "--dry-run", "--json"});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(plain.out.toUtf8()).object().value("text").toString(),
              "Борис  сыновья ?");
    const Result shown =
        run({"send", "--to", "9161112233", "--text", "Борис & сыновья", "--dry-run"});
    EXPECT_TRUE(shown.out.contains("Текст: Борис  сыновья\n")) << shown.out.toStdString();

    const Result personal =
        run({"send", "--group", "Клиенты", "--text", "{имя} & Ко", "--dry-run", "--json"});
    ASSERT_EQ(personal.status, 0) << personal.err.toStdString();
    const QJsonArray preview =
        QJsonDocument::fromJson(personal.out.toUtf8()).object().value("preview").toArray();
    ASSERT_EQ(preview.size(), 2);
    EXPECT_EQ(preview[0].toObject().value("text").toString(), "Анна  Ко");

    const Result later = run({"send", "--to", "9161112233", "--text", "Борис & сыновья?", "--at",
                              tomorrow(), "--dry-run"});
    ASSERT_EQ(later.status, 0) << later.err.toStdString();
    EXPECT_TRUE(later.out.contains("Текст: Борис  сыновья?\n")) << later.out.toStdString();
    EXPECT_EQ(sendRequests(), 0);
}

// The history keeps what went ("?" as "*1", "&" left out, the Latin of a translit send); a
// search finds the row by the text the user typed, as by what is kept.
TEST_F(SendChecks, TheHistoryFindsATextAsItWasTyped) {
    ASSERT_EQ(run({"send", "--to", "9161112233", "--text", "Скидка 10%? Да, 10%!"}).status, 0);
    ASSERT_EQ(run({"send", "--to", "9161112233", "--text", "Привет?", "--translit"}).status, 0);
    ASSERT_EQ(run({"send", "--to", "9161112233", "--text", "Борис & сыновья"}).status, 0);
    struct Case {
        QString search;
        int found;
    };
    const Case cases[] = {
        {"10%?", 1},   {"10%*1", 1},           {"скидка 10%? да", 1}, {"Привет?", 1},
        {"privet", 1}, {"Борис & сыновья", 1}, {"20%?", 0},           {"?", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        const Result result = run({"history", "--search", c.search, "--json"}, {}, false);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(result.out.toUtf8())
                      .object()
                      .value("messages")
                      .toArray()
                      .size(),
                  c.found)
            << result.out.toStdString();
    }
}

}  // namespace
}  // namespace pelikon
