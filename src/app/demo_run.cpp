#include "app/demo_run.h"

#include <QMetaObject>
#include <utility>

#include "base/error.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

const QString& demoName() {
    static const QString name = QStringLiteral("Pelikon — демо");
    return name;
}

}  // namespace

DemoRun::DemoRun(Options options) : options_(std::move(options)) {
    if (options_.reset) {
        SettingsStore settings(storeOptions());
        demo::reset(settings, options_.paths);
    }
    // The service's thread only queues the mail; the notice shows on the interface thread.
    // The service stops before this object goes, and a queued call dies with it.
    service_ = std::make_unique<demo::Service>(options_.paths, [this](const emulator::Mail& mail) {
        QMetaObject::invokeMethod(
            this,
            [this, to = QString::fromStdString(mail.to),
             subject = QString::fromStdString(mail.subject),
             body = QString::fromStdString(mail.body)] { showMail(to, subject, body); },
            Qt::QueuedConnection);
    });
}

DemoRun::~DemoRun() = default;

ProgramWindows::Options DemoRun::programOptions() {
    ProgramWindows::Options options;
    static_cast<ProgramCore::Options&>(options) =
        service_->coreOptions(storeOptions(), [this](const demo::Prepared& prepared) {
            // Once the program runs: the demo says what it is, what to try and the password no
            // one has seen yet.
            if (prepared.passwordMade)
                welcomePassword_ = QString::fromStdString(prepared.accounts.front().password);
        });
    options.profile.name = demoName();
    return options;
}

SettingsStore::Options DemoRun::storeOptions() const {
    SettingsStore::Options options = demo::storeOptions(options_.paths);
    options.keyringService = options_.keyringService;
    return options;
}

QString DemoRun::withWayOut(const QString& text) {
    return text + QStringLiteral("\n\nДемо-профиль можно создать заново: pelikon --demo --reset");
}

void DemoRun::started(TForm1& main) {
    if (!welcomePassword_.isEmpty()) greet(main, std::exchange(welcomePassword_, QString()));
}

void DemoRun::greet(TForm1& main, const QString& password) {
    // A newcomer has nothing in the tray to look for yet: the welcome suggests a send, so the
    // window to send from is there behind it, and the welcome stays above it.
    main.N1Click();
    showNotice({&main, demoName(),
                QStringLiteral(
                    "Это демо Pelikon: вся программа работает с эмулятором SMS-шлюза внутри неё. "
                    "Сообщения никуда не уходят, деньги не списываются, ваши настройки и "
                    "контакты не затрагиваются.\n\n"
                    "Учётная запись: %1, пароль: %2 (он нужен для перевода SMS), на счету %3 SMS.\n"
                    "Перевести SMS можно на %4.\n\n"
                    "Попробуйте отправить сообщение группе «%5». "
                    "Начать демо заново: pelikon --demo --reset")
                    .arg(QString::fromLatin1(demo::kLogin), password)
                    .arg(demo::kBalance)
                    .arg(QString::fromLatin1(demo::kColleague),
                         QString::fromUtf8(demo::kGroupWithEveryone)),
                BoxIcon::Information, BoxButtons::Ok});
}

void DemoRun::showMail(const QString& to, const QString& subject, const QString& body) {
    showNotice({nullptr, demoName(),
                QStringLiteral("Демо: письмо не отправлено, вот что получил бы %1.\n\n"
                               "Тема: %2\n\n%3")
                    .arg(to, subject, body),
                BoxIcon::Information, BoxButtons::Ok});
}

}  // namespace pelikon
