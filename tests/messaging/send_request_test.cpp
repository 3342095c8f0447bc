// The send request: the message's own escapes, the address and what each reply means.
#include "messaging/core/send_request.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

TEST(EscapeMessage, QuestionMarksAndEqualSignsAreCodedAndAmpersandsDropped) {
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("Как дела? a=b & c"), QStringLiteral("Как дела*1 a*2b  c")},
        {QStringLiteral("?"
                        "?==&&"),
         QStringLiteral("*1*1*2*2")},
        // Escapes apply in order and never to what an earlier one inserted.
        {QStringLiteral("*1=?"), QStringLiteral("*1*2*1")},
        {QStringLiteral("#%+\\ Привет"), QStringLiteral("#%+\\ Привет")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeMessage(c.text), c.escaped) << c.text.toStdString();
}

// The message comes here already escaped, and its * stays bare in the address. Cyrillic letters
// take one byte each in Windows-1251 ("не" is %ED%E5), a space is %20 and a comma %2C. Encoding
// inside a value matters: a bare & in the password "p&w=1" would end the parameter there.
TEST(SendRequestAddress, SixValuesInOrderEachPercentEncodedAsWindows1251) {
    const SendRequest request{
        QStringLiteral("не подключен"),
        QStringLiteral("p&w=1"),
        QStringLiteral("Инфо"),
        QStringLiteral("79001112233,79004445566,"),
        QStringLiteral("Как дела*1 a*2b  c"),
        QStringLiteral("2"),
    };
    EXPECT_EQ(sendRequestAddress(QStringLiteral("http://127.0.0.1:8080"), request),
              QByteArray("http://127.0.0.1:8080/shlus/shlus.asp"
                         "?logn=%ED%E5%20%EF%EE%E4%EA%EB%FE%F7%E5%ED"
                         "&pas=p%26w%3D1"
                         "&ot=%C8%ED%F4%EE"
                         "&tel=79001112233%2C79004445566%2C"
                         "&msg=%CA%E0%EA%20%E4%E5%EB%E0*1%20a*2b%20%20c"
                         "&smsCount=2"));
}

TEST(SendRequestAddress, ACharacterTheGatewayCannotCarryIsRefused) {
    // The other fields stay empty, so the message alone causes the refusal. Throwing keeps a text
    // from going out with its letters replaced.
    SendRequest request;
    request.message = QStringLiteral("日本");
    EXPECT_THROW(sendRequestAddress(QStringLiteral("http://127.0.0.1"), request), Error);
}

TEST(InterpretSendReply, EachReplyHasItsMessage) {
    using K = SendOutcome::Kind;
    const QString sent = QStringLiteral("Ошибка при отправки сообщений!\nОтправленно SMS: ");
    // err2 is recognised even inside other text, but its detail is cut by position: the first four
    // characters and the last one go, and a br tag becomes a line break. So "err212" leaves "1",
    // "err25" leaves nothing, and the page with err2 in it leaves the odd tail shown. ok and err1
    // must match exactly: a leading space or a trailing line end makes the reply unrecognised.
    const struct {
        const char* reply;
        K kind;
        QString message;
        bool warning;
    } cases[] = {
        {"ok", K::Queued,
         QStringLiteral("Сообщения успешно поставлены в очередь на отправку абонентам!"), false},
        {"err0", K::NoFunds,
         QStringLiteral("Недостаточно средств для отправки сообщений!\nВам необходимо пополнить "
                        "баланс."),
         false},
        {"err1", K::NotSignedIn,
         QStringLiteral("Отсутсвует авторизация системы!\nПерезапустите программу и введите "
                        "верный логин и пароль!"),
         false},
        {"err22<br>79004445566: не доставлено.", K::PartlySent,
         sent + QStringLiteral("2\n79004445566: не доставлено"), false},
        {"err2", K::PartlySent, sent, false},
        {"err25", K::PartlySent, sent, false},  // five characters: no detail
        {"err212", K::PartlySent, sent + QStringLiteral("1"), false},
        {"<p>err2 page</p>", K::PartlySent, sent + QStringLiteral("rr2 page</p"), false},
        {"err3", K::Overloaded,
         QStringLiteral("SMS шлюз перегружен, отправка сообщений сейчас не возможна!\nПопробуйте "
                        "повторить операцию чуть позже."),
         false},
        {"", K::NoReply,
         QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!"), true},
        {"OK", K::Unrecognised, QString(), false},
        {"ok\r\n", K::Unrecognised, QString(), false},
        {" ok", K::Unrecognised, QString(), false},
        {"err1\n", K::Unrecognised, QString(), false},
        {"ERR0", K::Unrecognised, QString(), false},
        {"<html>Not found</html>", K::Unrecognised, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const SendOutcome outcome = interpretSendReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(outcome.kind, c.kind);
        // An unrecognised reply has an empty message, so the caller gets no text to show from
        // here.
        EXPECT_EQ(outcome.message, c.message);
        // Of these replies the empty one alone is a warning.
        EXPECT_EQ(outcome.warning, c.warning);
    }
}

}  // namespace
}  // namespace pelikon
