/*
 * Lists the messages of the outbox and lets the user edit, send or cancel the selected one. The
 * rows are a snapshot tied to the stored entries by id, while the runner may change those entries
 * at any moment. So each action reads its entry again, checks it, and then lets the Outbox call
 * refuse if the runner got there first; refresh afterwards shows what came of it. Refreshes also
 * follow the runner's changed signal, showing the window and activating it.
 */
#include "messaging/ui/outbox_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/error.h"
#include "gateway/core/account.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/send_time.h"
#include "messaging/ui/outbox_edit_dialog.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// The values are column indexes, so their order must match the header labels set in buildLayout.
enum Column { TimeColumn, ToColumn, TextColumn, SmsColumn, StateColumn };
// Widths for the first four columns; the state column has none, because a tree view stretches its
// last column over the space left.
constexpr int kColumnWidths[] = {105, 150, 220, 40};

// Changed only while nothing of it has gone or is on its way: new requests replace the old.
bool editable(const OutboxEntry& entry) {
    // The entry's own state is not enough: a message whose first part is Sent while the rest wait
    // must be refused too, which the loop over the parts sees to.
    if (entry.state == OutboxState::Sending || entry.state == OutboxState::Sent) return false;
    for (const OutboxPart& part : entry.parts)
        if (part.state != OutboxState::Waiting) return false;
    return true;
}

// A message the user may send now: one that waits for its time, or for the user.
bool sendable(const OutboxEntry& entry) {
    // sendNowClick relies on this split: a Waiting entry is asked about because of its time, the
    // others according to why they wait for the user.
    return entry.state == OutboxState::Waiting || outboxWaitsForUser(entry.state);
}

// Why a button is grey, in its tool tip; nothing when it is not.
QString whyNot(bool enabled, const std::optional<OutboxEntry>& entry, const QString& reason) {
    if (enabled) return {};
    // A missing entry is tested before the given reason, since that reason speaks of a message and
    // makes no sense when none is selected.
    if (!entry) return QStringLiteral("Выберите сообщение в списке.");
    return reason;
}

QString onItsWayText() {
    return QStringLiteral("Сообщение отправляется прямо сейчас.");
}

QString notEditableText() {
    return QStringLiteral(
        "Это сообщение уже отправлено частично или отправляется сейчас: "
        "изменить его нельзя.");
}

}  // namespace

OutboxWindow::OutboxWindow(ContactBook& book, OutboxRunner& runner, Clock clock,
                           const Account& account, QWidget* parent)
    : QDialog(parent), book_(book), runner_(runner), clock_(std::move(clock)), account_(account) {
    setObjectName(QStringLiteral("OutboxWindow"));
    setWindowTitle(QStringLiteral("Запланированные сообщения"));
    setWindowIcon(themedIcon(QStringLiteral("mail-send")));
    setFont(windowFont());
    resize(680, 320);
    buildLayout();
    // A hidden window reads the outbox when it is shown again.
    connect(&runner_, &OutboxRunner::changed, this, [this] {
        if (isVisible()) refresh();
    });
}

void OutboxWindow::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    Entries = new QTreeWidget(this);
    Entries->setObjectName(QStringLiteral("Entries"));
    Entries->setAccessibleName(QStringLiteral("Запланированные сообщения"));
    Entries->setRootIsDecorated(false);
    Entries->setUniformRowHeights(true);
    Entries->setSelectionMode(QAbstractItemView::SingleSelection);
    Entries->setHeaderLabels({QStringLiteral("Время"), QStringLiteral("Кому"),
                              QStringLiteral("Текст"), QStringLiteral("SMS"),
                              QStringLiteral("Состояние")});
    // The loop is bounded by the widths, not by the columns, so the last column is left alone.
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        Entries->setColumnWidth(c, kColumnWidths[c]);
    layout->addWidget(Entries, 1);

    WaitingLabel = namedLabel("WaitingLabel", {}, this);
    layout->addWidget(WaitingLabel);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in
        // the list could then click one of them.
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    EditButton = button("EditButton", QStringLiteral("Изменить..."));
    SendNowButton = button("SendNowButton", QStringLiteral("Отправить сейчас"));
    CancelButton = button("CancelButton", QStringLiteral("Отменить сообщение"));
    buttons->addStretch(1);
    CloseButton = button("CloseButton", QStringLiteral("Закрыть"));
    layout->addLayout(buttons);

    connect(EditButton, &QPushButton::clicked, this, &OutboxWindow::editClick);
    connect(SendNowButton, &QPushButton::clicked, this, &OutboxWindow::sendNowClick);
    connect(CancelButton, &QPushButton::clicked, this, &OutboxWindow::cancelClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(Entries, &QTreeWidget::itemSelectionChanged, this, &OutboxWindow::updateButtons);
    // A double click gets here even when the edit button is grey, so editClick has to check the
    // entry itself and explain a refusal.
    connect(Entries, &QTreeWidget::itemDoubleClicked, this, &OutboxWindow::editClick);
    // Nothing is selected yet, so this greys the three action buttons and gives them their tool
    // tips. It needs the list and the buttons to exist, hence its place at the end.
    updateButtons();
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; only a show made by the program reads the outbox here.
void OutboxWindow::showEvent(QShowEvent* event) {
    // The send dialog and the command line add messages while the window is closed.
    if (!event->spontaneous()) refresh();
    QDialog::showEvent(event);
}

void OutboxWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Coming back to the window after writing a message to send later: it is listed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refresh();
}

// Rebuilds the whole list and deletes the old items, so no item pointer may be kept across a call.
// It can also run while a question or the edit dialog is open, because the runner's signal arrives
// there too; the click handlers therefore hold copies of entries.
void OutboxWindow::refresh() {
    // The id has to be taken before the list is cleared, as the selection goes with the items.
    const std::optional<int> before = selectedId();
    std::vector<OutboxEntry> entries;
    // The entries are read into a local vector first, so a failed read leaves the old rows
    // standing.
    if (!guarded(this, [&] { entries = Outbox(book_).entries(); })) return;

    Entries->clear();
    int waiting = 0;
    int decide = 0;
    for (const OutboxEntry& entry : entries) {
        // A true comparison adds 1, so with states Waiting, Waiting and Sent the count is 2.
        waiting += entry.state == OutboxState::Waiting;
        decide += outboxWaitsForUser(entry.state);
        auto* item = new QTreeWidgetItem(Entries);
        // selectedId reads the id back from this same column and role; the two must stay in step.
        item->setData(0, Qt::UserRole, entry.id);
        item->setText(TimeColumn, sendTimeText(entry.due, clock_));
        item->setText(ToColumn, entry.caption);
        // Line breaks become spaces, because the list assumes rows of equal height; the tool tip
        // keeps the text as typed.
        item->setText(TextColumn, entry.typed.simplified());
        item->setText(SmsColumn, QString::number(entry.smsTotal));
        item->setTextAlignment(SmsColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(StateColumn, outboxStateText(entry));
        item->setToolTip(TextColumn, entry.typed);
        if (!entry.reason.isEmpty()) item->setToolTip(StateColumn, entry.reason);
        // An empty before equals no id, so nothing is selected when nothing was, or when the
        // message has left the outbox.
        if (before == entry.id) item->setSelected(true);
    }
    QString count = QStringLiteral("Ожидают отправки: %1").arg(waiting);
    if (decide > 0) count += QStringLiteral("; ждут вашего решения: %1").arg(decide);
    WaitingLabel->setText(count);
    // The same row may be selected again with a new state, so the buttons are worked out afresh
    // even if the choice did not change.
    updateButtons();
}

std::optional<int> OutboxWindow::selectedId() const {
    const QList<QTreeWidgetItem*> items = Entries->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.front()->data(0, Qt::UserRole).toInt();
}

// Empty when no row is selected, when the message is gone and when reading fails; the click
// handlers treat all three alike and stop.
std::optional<OutboxEntry> OutboxWindow::selected() {
    const std::optional<int> id = selectedId();
    if (!id) return std::nullopt;
    std::optional<OutboxEntry> entry;
    // Read afresh: the runner may have moved it on since the list was read.
    guarded(this, [&] { entry = Outbox(book_).entry(*id); });
    return entry;
}

void OutboxWindow::updateButtons() {
    // The buttons follow the row as listed; each action reads the message again before acting.
    std::optional<OutboxEntry> entry;
    if (const std::optional<int> id = selectedId()) {
        // Caught here instead of going through guarded, so that moving through the list does not
        // raise a message box.
        try {
            entry = Outbox(book_).entry(*id);
        } catch (const Error&) {
            // Reported by the refresh that read the list; the buttons stay off meanwhile.
        }
    }
    // Without an entry all three flags are false, and whyNot then asks the user to select a
    // message.
    const bool edit = entry && editable(*entry);
    const bool sendNow = entry && sendable(*entry);
    // A partly sent message can still be cancelled for the recipients left; only one being sent
    // right now cannot.
    const bool cancel = entry && entry->state != OutboxState::Sending;
    EditButton->setEnabled(edit);
    SendNowButton->setEnabled(sendNow);
    CancelButton->setEnabled(cancel);
    // A grey button says why.
    EditButton->setToolTip(whyNot(edit, entry, notEditableText()));
    SendNowButton->setToolTip(whyNot(sendNow, entry, onItsWayText()));
    CancelButton->setToolTip(
        whyNot(cancel, entry, onItsWayText() + QStringLiteral(" Отменить его уже нельзя.")));
}

// The check is made twice: editable before the dialog opens, and replace when it has closed,
// because the runner goes on working while the user types.
void OutboxWindow::editClick() {
    const std::optional<OutboxEntry> entry = selected();
    if (!entry) return;
    if (!editable(*entry)) {
        showInformation(this, notEditableText());
        return;
    }
    OutboxEditDialog dialog(*entry, clock_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    guarded(this, [&] {
        // The runner may have taken it while the dialog was open.
        if (!Outbox(book_).replace(dialog.edited())) showWarning(this, notEditableText());
    });
    // Also needed when replace refused, so that the row shows the state that stood in the way.
    refresh();
}

// Releases the entry for sending and then has the runner look at the outbox. Waiting and Unknown
// entries need a yes first; other states that wait for the user go without a question. The closing
// timer is bound to the runner, so its call is dropped if the runner is destroyed before it fires.
void OutboxWindow::sendNowClick() {
    const std::optional<OutboxEntry> entry = selected();
    if (!entry || !sendable(*entry)) return;
    if (entry->state == OutboxState::Waiting) {
        // The user set its time: leaving before it is a change of mind worth a question.
        if (!askYesNo(this, QStringLiteral("Отправить сообщение на %1 (%2) сейчас, не дожидаясь "
                                           "этого времени?")
                                .arg(sendTimeText(entry->due, clock_), entry->caption)))
            return;
    } else if (entry->state == OutboxState::Unknown) {
        // The balance is optional: with a known figure the user can compare it with the present
        // one, without it the text only asks them to check.
        const std::optional<int> balance = account_.balance();
        const QString check =
            balance ? QStringLiteral(
                          "Последний известный баланс: %1 SMS. Сравните его с "
                          "нынешним, прежде чем отправлять снова.")
                          .arg(*balance)
                    : QStringLiteral("Проверьте баланс, прежде чем отправлять снова.");
        const QString question =
            QStringLiteral(
                "Неизвестно, принял ли шлюз это сообщение: возможно, оно уже "
                "отправлено, и получатели получат его дважды, а SMS будут списаны "
                "ещё раз.\n\n%1\n\nОтправить сообщение снова?")
                .arg(check);
        if (!askYesNo(this, question)) return;
    }
    // A question may have stood open for a long time, so the answer of release decides, not the
    // state read at the start.
    guarded(this, [&] {
        if (!Outbox(book_).release(entry->id, clock_.now()))
            showWarning(this, QStringLiteral("Сообщение уже отправляется или удалено."));
    });
    refresh();
    // After the click has returned: the request waits for its reply with events running.
    QTimer::singleShot(0, &runner_, [runner = &runner_] { runner->check(); });
}

// Asks first, then cancels by id; the entry read at the start serves only for the wording of the
// question.
void OutboxWindow::cancelClick() {
    const std::optional<OutboxEntry> entry = selected();
    if (!entry) return;
    QString question = QStringLiteral("Отменить сообщение на %1 (%2)? Оно не будет отправлено.")
                           .arg(sendTimeText(entry->due, clock_), entry->caption);
    // For a partly sent message the first sentence alone would mislead, as some recipients already
    // have it.
    if (entry->anySent())
        question += QStringLiteral(" Часть получателей его уже получила, остальным оно не уйдёт.");
    if (!askYesNo(this, question)) return;
    guarded(this, [&] {
        // A refusal has two causes, told apart by looking the entry up again: if it still exists
        // it is being sent and the user is warned; if it is gone there is nothing left to cancel
        // and no box appears.
        if (!Outbox(book_).cancel(entry->id) && Outbox(book_).entry(entry->id))
            showWarning(this, QStringLiteral("Сообщение отправляется прямо сейчас: отменить его "
                                             "уже нельзя."));
    });
    refresh();
}

}  // namespace pelikon
