#include "messaging/ui/personal_send_run.h"

#include <QProgressDialog>

#include "base/values_in_effect.h"
#include "gateway/core/account.h"
#include "messaging/core/send_now.h"
#include "messaging/core/send_preview.h"
#include "messaging/core/send_request.h"
#include "messaging/ui/sending_state.h"
#include "widgets/message_box.h"

namespace pelikon {

PersonalSendRun::PersonalSendRun(const ProgramObjects& objects, View view)
    : objects_(objects), view_(std::move(view)) {}

bool PersonalSendRun::run(const PersonalTextCheck& check, const SendOrder& order) {
    if (!check.problem.isEmpty()) {
        showWarning(view_.window, check.problem);
        return false;
    }
    const PersonalPlan plan = planPersonalSend(order);
    if (!plan.problem.isEmpty()) {
        showWarning(view_.window, plan.problem);
        return false;
    }
    if (plan.parts.empty()) {
        showWarning(view_.window, QStringLiteral("В группе нет контактов: персональные сообщения "
                                                 "отправлять некому."));
        return false;
    }
    // Each request is charged on its own: with too little money the run would stop part way,
    // and only some customers would hear from us. The gateway still judges what it accepts.
    const std::optional<int> balance = objects_.account.balance();
    if (balance && *balance < plan.smsTotal) {
        showWarning(view_.window,
                    QStringLiteral("Персональные сообщения займут %1 SMS, а на счёте %2 SMS. "
                                   "Ничего не отправлено: часть получателей осталась бы без "
                                   "сообщения. Пополните баланс или сократите текст.")
                        .arg(plan.smsTotal)
                        .arg(*balance));
        return false;
    }
    if (!askYesNo(view_.window, personalSendQuestion(plan))) return false;
    return runPlan(order, plan);
}

bool PersonalSendRun::runPlan(const SendOrder& order, const PersonalPlan& plan) {
    const int total = int(plan.parts.size());
    EachSendResult result;
    QString unwritten;  // why a queued message's history row was not written, the first time
    {
        const SendingState sending(*view_.button, *view_.progress, *view_.sending, false);
        QProgressDialog progress(QStringLiteral("Отправка персональных сообщений..."),
                                 QStringLiteral("Отмена"), 0, total, view_.window);
        progress.setObjectName(QStringLiteral("PersonalProgress"));
        progress.setWindowTitle(QStringLiteral("Отправка SMS"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.show();

        const EachSendHooks hooks{
            [this, total](int index) {
                view_.progress->setText(
                    QStringLiteral("Отправка %1 из %2...").arg(index + 1).arg(total));
            },
            {},
            [&progress](int done, int all) {
                if (progress.wasCanceled()) return false;
                progress.setValue(done);
                progress.setLabelText(QStringLiteral("Отправлено %1 из %2").arg(done).arg(all));
                // A click on "Отмена" gets in here, between two requests.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            },
        };
        // Each request marked on its way before it leaves and recorded with its history row
        // once accepted; a row that cannot be written stops nothing, and is told at the end.
        const SendNowResult sent =
            sendNow(objects_.book, objects_.gateway, objects_.values.gatewayAddress(), order,
                    plan.parts, hooks);
        result = sent.run;
        unwritten = sent.unrecorded;
        progress.hide();

        view_.progress->setText(QStringLiteral("Получение результата операции..."));
        QCoreApplication::processEvents();
        // The balance changes with every send, however the run ended.
        guarded(view_.window, view_.signInAgain);
        view_.progress->clear();
    }

    if (result.sent > 0) reportHistory(view_.window, objects_.book, unwritten);

    if (result.stopped) {
        QString text = QStringLiteral("Отправлено сообщений: %1 из %2, остальные не отправлены.")
                           .arg(result.sent)
                           .arg(total);
        if (!result.stopped->message.isEmpty()) text += u'\n' + result.stopped->message;
        showWarning(view_.window, text);
        return false;
    }
    if (result.cancelled) {
        showInformation(view_.window,
                        QStringLiteral("Отправка остановлена. Отправлено сообщений: %1 из %2.")
                            .arg(result.sent)
                            .arg(total));
        return false;
    }
    showInformation(view_.window, interpretSendReply(QStringLiteral("ok")).message);
    return true;
}

}  // namespace pelikon
