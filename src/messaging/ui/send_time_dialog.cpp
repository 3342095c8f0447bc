#include "messaging/ui/send_time_dialog.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/look.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// The field holds times as the user's clock shows them, kept as UTC values so that neither the
// system's zone nor its daylight saving gaps move what the user picks; the clock's zone is
// applied only when the time is read.
QDateTime wallTime(const QDateTime& moment, const Clock& clock) {
    const QDateTime local = moment.toTimeZone(clock.zone);
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), Qt::UTC);
}

}  // namespace

QDateTimeEdit* makeSendTimeEdit(const Clock& clock, const QDateTime& initial, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QStringLiteral("When"));
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    edit->setCalendarPopup(true);
    // Nothing before today, but any minute of it: a time typed section by section passes
    // through earlier ones (at 02:28, "02" of 02:30 is 02:00 first), and a field that refused
    // them would move the typed hour. A time that has passed is explained on accepting.
    const QDateTime today = wallTime(clock.now(), clock);
    edit->setMinimumDateTime(QDateTime(today.date(), QTime(0, 0), Qt::UTC));
    edit->setDateTime(wallTime(initial.isValid() ? initial : defaultSendTime(clock), clock));
    return edit;
}

SendTime sendTimeOf(const QDateTimeEdit& edit, const Clock& clock) {
    const QDateTime shown = edit.dateTime();
    return sendTimeAt(shown.date(), shown.time(), clock);
}

SendTimeDialog::SendTimeDialog(Clock clock, const QDateTime& initial, QWidget* parent)
    : QDialog(parent), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("SendTimeDialog"));
    setWindowTitle(QStringLiteral("Отправить позже"));
    setFont(windowFont());

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    When = makeSendTimeEdit(clock_, initial, this);
    QLabel* label = namedLabel("WhenLabel", QStringLiteral("Когда:"), this);
    label->setBuddy(When);
    form->addRow(label, When);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* schedule = new QPushButton(QStringLiteral("Запланировать"), this);
    schedule->setObjectName(QStringLiteral("ScheduleButton"));
    schedule->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(schedule);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(schedule, &QPushButton::clicked, this, &SendTimeDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SendTimeDialog::accept() {
    // Time passes while the dialog is open: the choice is checked against the clock of now.
    const SendTime time = sendTimeOf(*When, clock_);
    if (!time.problem.isEmpty()) {
        showWarning(this, time.problem);
        return;
    }
    chosen_ = time.due;
    QDialog::accept();
}

std::optional<QDateTime> SendTimeDialog::askSendTime(QWidget* parent, const Clock& clock,
                                                     const QDateTime& initial) {
    SendTimeDialog dialog(clock, initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace pelikon
