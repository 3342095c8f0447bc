// The send reply: "ok", "err0", "err1" and "err3" compared whole and case-sensitively, "err2"
// anywhere in the reply a partial send whose detail is the reply less its first four and its
// last character, "<br>" read as a line break; an empty reply is no reply. The input's lines
// also make a send request that the emulator's reader must get back value for value (or the
// client refuses to write it), the message escaped so that it holds no "?", "=" or "&".
#include "fuzz_support.h"
#include "messaging/core/send_request.h"
#include "query_readback.h"

namespace {

using namespace pelikon;

SendOutcome::Kind expectedKind(const QString& reply) {
    if (reply == u"ok") return SendOutcome::Queued;
    if (reply == u"err0") return SendOutcome::NoFunds;
    if (reply == u"err1") return SendOutcome::NotSignedIn;
    if (reply.contains(u"err2")) return SendOutcome::PartlySent;
    if (reply == u"err3") return SendOutcome::Overloaded;
    if (reply.isEmpty()) return SendOutcome::NoReply;
    return SendOutcome::Unrecognised;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = fromWindows1251(fuzz::bytesOf(data, size));
    const SendOutcome outcome = interpretSendReply(reply);
    const SendOutcome::Kind kind = expectedKind(reply);
    FUZZ_CHECK(outcome.kind == kind);
    FUZZ_CHECK(outcome.message.isEmpty() == (kind == SendOutcome::Unrecognised));
    FUZZ_CHECK(outcome.warning == (kind == SendOutcome::NoReply));
    if (kind == SendOutcome::PartlySent) {
        // The box's fixed words are what a reply of no detail shows.
        const QString words = interpretSendReply(QStringLiteral("err2")).message;
        QString detail = reply.size() <= 5 ? QString() : reply.mid(4, reply.size() - 5);
        detail.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        FUZZ_CHECK(outcome.message == words + detail);
    }

    const QStringList lines = fuzz::linesOf(reply, 6);
    const QString message = EscapeMessage(lines[4]);
    FUZZ_CHECK(!message.contains(u'?') && !message.contains(u'=') && !message.contains(u'&'));
    if (!lines[4].contains(u'*')) {
        // The gateway's way back: "*1" is "?" and "*2" is "="; only "&" is lost.
        QString back = message;
        back.replace(QStringLiteral("*1"), QStringLiteral("?"));
        back.replace(QStringLiteral("*2"), QStringLiteral("="));
        FUZZ_CHECK(back == QString(lines[4]).remove(u'&'));
    }
    const SendRequest request{lines[0], lines[1], lines[2], lines[3], message, lines[5]};
    fuzz::checkRequest({{"logn", request.login},
                        {"pas", request.password},
                        {"ot", request.sender},
                        {"tel", request.numbers},
                        {"msg", request.message},
                        {"smsCount", request.smsCount}},
                       [&] { return sendRequestAddress(fuzz::kBase, request); });
    return 0;
}
