#include "app/self_check.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

#include "app/demo_run.h"
#include "app/program_windows.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway/core/account.h"
#include "gateway/ui/sign_in_dialog.h"
#include "messaging/ui/send_dialog.h"
#include "widgets/web_opener.h"

namespace pelikon {
namespace {

// How long the start-up sign-in may take: five attempts against a silent service end sooner.
constexpr qint64 kSignInLimitMs = 120'000;

const QString& checkText() {
    static const QString text = QStringLiteral("Самопроверка Pelikon: сообщение демо-группе");
    return text;
}

}  // namespace

SelfCheck::SelfCheck(ProgramWindows& windows, DemoRun& demo) : windows_(windows), demo_(demo) {
    previousBoxes_ = setBoxHandler([this](const BoxRequest& request) {
        boxes_ << request.caption + QStringLiteral(": ") + request.text;
        if (request.icon == BoxIcon::Error || request.icon == BoxIcon::Warning)
            problems_ << request.text;
        return request.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Yes;
    });
    // Nothing the check does opens a page; should something try, no browser starts.
    setWebOpener([](const QString&) {});
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &SelfCheck::poll);
}

SelfCheck::~SelfCheck() {
    setBoxHandler(previousBoxes_);
    setWebOpener({});
}

void SelfCheck::start() {
    waited_.start();
    poll_.start();
}

void SelfCheck::poll() {
    if (done_) return;
    if (!problems_.isEmpty())
        return finish(1, QStringLiteral("при входе показано сообщение: ") + problems_.join(u'\n'));
    // The dialog opens when the sign-in failed or found no stored password.
    if (windows_.dialogs().signIn->isVisible())
        return finish(1, QStringLiteral("вместо входа открылось окно авторизации (работает ли "
                                        "хранилище паролей системы?)"));
    if (windows_.objects().account.signedInLogin() == QLatin1String(demo::kLogin)) {
        poll_.stop();
        // Out of the timer's own call: the send waits for the service in a loop of its own.
        QTimer::singleShot(0, this, &SelfCheck::send);
        return;
    }
    if (waited_.elapsed() > kSignInLimitMs)
        finish(1, QStringLiteral("вход не состоялся: ") + boxes_.join(u'\n'));
}

void SelfCheck::send() {
    ContactBook& book = windows_.objects().book;
    int group = 0;
    for (const ContactRow& row : book.snapshot()->rows())
        if (row.kod == 0 && row.name == QString::fromUtf8(demo::kGroupWithEveryone)) group = row.id;
    if (group == 0 || !book.locate(group))
        return finish(1, QStringLiteral("в книге нет группы «%1»")
                             .arg(QString::fromUtf8(demo::kGroupWithEveryone)));

    // The road a user takes: the send command on the group, the text, "Отправить".
    TForm5* dialog = windows_.dialogs().send;
    dialog->prepare();
    auto* editor = dialog->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("Button1"));
    if (editor == nullptr || button == nullptr)
        return finish(1, QStringLiteral("в окне отправки нет поля текста или кнопки"));
    editor->setPlainText(checkText());
    button->click();

    if (!problems_.isEmpty())
        return finish(1,
                      QStringLiteral("при отправке показано сообщение: ") + problems_.join(u'\n'));
    const std::vector<emulator::SentMessage> sent = demo_.service().messages();
    if (sent.empty() || QString::fromStdString(sent.back().text) != checkText())
        return finish(1, QStringLiteral("сервис не получил сообщение"));
    const QString recipients = findInHistory(checkText());
    if (recipients.isEmpty()) return finish(1, QStringLiteral("сообщения нет в истории"));
    finish(0, QStringLiteral("Самопроверка пройдена: вход, отправка группе «%1» (%2 номеров), "
                             "запись в истории.")
                  .arg(recipients)
                  .arg(sent.back().numbers.size()));
}

QString SelfCheck::findInHistory(const QString& text) const {
    ContactBook& book = windows_.objects().book;
    book.reopenHistory();
    const QAbstractItemModel* history = book.history();
    // Columns: date, time, recipients, message.
    for (int row = 0; row < history->rowCount(); ++row)
        if (history->index(row, 3).data().toString() == text)
            return history->index(row, 2).data().toString();
    return {};
}

void SelfCheck::finish(int status, const QString& text) {
    if (done_) return;
    done_ = true;
    poll_.stop();
    std::FILE* stream = status == 0 ? stdout : stderr;
    const QString line = status == 0 ? text : QStringLiteral("Самопроверка не пройдена: ") + text;
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
    // Every loop running now ends, a dialog's too, so a hung step cannot keep the program.
    QCoreApplication::exit(status);
}

}  // namespace pelikon
