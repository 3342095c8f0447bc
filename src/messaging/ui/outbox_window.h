#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "base/clock.h"
#include "messaging/core/outbox.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace pelikon {

class Account;
class ContactBook;
class OutboxRunner;

// "Запланированные сообщения": the messages put off and not yet sent, by time, with what became
// of them. A message nothing of which has gone can be changed; one that waits for its time or
// for the user (outcome unknown, refused, its time long past) can be sent now; any not on its
// way can be cancelled; a grey button says why. Shown without blocking; follows the runner.
class OutboxWindow : public QDialog {
    Q_OBJECT
  public:
    OutboxWindow(ContactBook& book, OutboxRunner& runner, Clock clock, const Account& account,
                 QWidget* parent = nullptr);

    // Reads the outbox again; the selected message stays selected while it is listed.
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildLayout();
    std::optional<int> selectedId() const;
    // The selected message as the book holds it now.
    std::optional<OutboxEntry> selected();
    void updateButtons();
    void editClick();
    void sendNowClick();
    void cancelClick();

    ContactBook& book_;
    OutboxRunner& runner_;
    Clock clock_;
    const Account& account_;  // its last known balance, for a message whose fate is unknown

    QTreeWidget* Entries = nullptr;
    QLabel* WaitingLabel = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* SendNowButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

}  // namespace pelikon
