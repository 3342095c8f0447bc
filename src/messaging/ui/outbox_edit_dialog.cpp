/*
 * Lets the user change the time, text and transliteration of one message in the outbox. The fields
 * start from the copy in original_, and accept turns them into a new entry in edited_ by way of
 * rescheduleMessage. The outbox itself is not touched here: the caller reads edited() after the
 * dialog is accepted and stores it.
 */
#include "messaging/ui/outbox_edit_dialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "messaging/core/scheduled_message.h"
#include "messaging/ui/send_time_dialog.h"
#include "widgets/look.h"
#include "widgets/message_box.h"

namespace pelikon {

OutboxEditDialog::OutboxEditDialog(const OutboxEntry& entry, Clock clock, QWidget* parent)
    : QDialog(parent), clock_(std::move(clock)), original_(entry) {
    setObjectName(QStringLiteral("OutboxEditDialog"));
    setWindowTitle(QStringLiteral("Изменение сообщения"));
    setFont(windowFont());
    resize(420, 300);
    buildLayout();
}

void OutboxEditDialog::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    QLabel* recipients =
        namedLabel("Recipients", QStringLiteral("Кому: ") + original_.caption, this);
    recipients->setWordWrap(true);
    layout->addWidget(recipients);

    auto* form = new QFormLayout;
    // The field is made with the same clock_ that accept reads it with, so the time means the same
    // moment going in and coming out.
    When = makeSendTimeEdit(clock_, original_.due, this);
    QLabel* whenLabel = namedLabel("WhenLabel", QStringLiteral("Когда:"), this);
    whenLabel->setBuddy(When);
    form->addRow(whenLabel, When);
    layout->addLayout(form);

    QLabel* textLabel = namedLabel("TextLabel", QStringLiteral("Текст:"), this);
    // The text is filled in as the user typed it, with transliteration kept apart in the check
    // box, so switching the box off brings the original letters back.
    Text = new QPlainTextEdit(original_.typed, this);
    Text->setObjectName(QStringLiteral("Text"));
    textLabel->setBuddy(Text);
    layout->addWidget(textLabel);
    layout->addWidget(Text, 1);

    Translit = new QCheckBox(QStringLiteral("автоматически конвертировать в транслит"), this);
    Translit->setObjectName(QStringLiteral("Translit"));
    Translit->setChecked(original_.translit);
    layout->addWidget(Translit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &OutboxEditDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OutboxEditDialog::accept() {
    bool made = false;
    // A return in here leaves only the lambda, not accept, so made carries the result out; it
    // stays false on every path that does not reach its last line.
    guarded(this, [this, &made] {
        const SendTime time = sendTimeOf(*When, clock_);
        if (!time.problem.isEmpty()) {
            showWarning(this, time.problem);
            return;
        }
        // The requests are made again here, so a text the gateway could not carry is found now,
        // not at the hour it should go.
        ScheduledMessage again =
            rescheduleMessage(original_, Text->toPlainText(), Translit->isChecked(), time.due);
        if (!again.entry) {
            showWarning(this, again.problem);
            return;
        }
        // edited_ is written only once the new entry exists, so a refused attempt leaves nothing
        // half made in it.
        edited_ = std::move(*again.entry);
        made = true;
    });
    // The base accept closes the dialog, so it is called only after success; otherwise the user's
    // input stays on screen to be corrected.
    if (made) QDialog::accept();
}

}  // namespace pelikon
