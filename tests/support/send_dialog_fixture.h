#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/program_objects.h"
#include "base/program_profile.h"
#include "base/settings_store.h"
#include "base/values_in_effect.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/account.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"
#include "messaging/ui/message_editor.h"
#include "messaging/ui/send_dialog.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/temp_env.h"

namespace pelikon::test {

// The emulator's demo account, which the fixture signs in with.
inline const QString kDemo = QStringLiteral("demo@pelikon.example");

// Types `text` key by key, as the keyboard does; "\n" is the Enter key.
inline void type(QWidget& widget, const QString& text) {
    for (const QChar c : text) {
        const bool enter = c == u'\n';
        const int key = enter ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString sent = enter ? QStringLiteral("\r") : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, sent);
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, sent);
        QApplication::sendEvent(&widget, &release);
    }
}

// Puts `text` into the editor through the clipboard, as the user's paste does.
inline void paste(QPlainTextEdit& editor, const QString& text) {
    QApplication::clipboard()->setText(text);
    editor.paste();
}

// The dialog on its own, with the process-wide objects a test makes for it.
class SendDialogTest : public ::testing::Test {
  protected:
    SendDialogTest() {
        server_.start();
        values_.setGatewayAddress(QString::fromStdString(server_.baseUrl()));
        values_.setLogin(kDemo);
        values_.setPassword(QStringLiteral("demo"));
        store_.Write(settings::kLogin, kDemo);
        store_.Write(settings::kPassword, QStringLiteral("demo"));
        book_.open(data_.filePath(QStringLiteral("pelko.lst")));
        senders_.rebuildFrom(QStringLiteral("Pelikon|Info|SMS"));
        senders_.select(1);
        // What the main window would show of each sign-in the dialog makes.
        QObject::connect(&account_, &Account::changed, [this] {
            accountShown_ << account_.signedInLogin() + u'|' +
                                 balanceText(account_.signedInBalance().value_or(0));
        });
        dialog_ = std::make_unique<TForm5>(
            ProgramObjects{store_, values_, book_, gateway_, senders_, profile_, account_},
            SendContext{Clock{}, {}});
    }

    // A group (kod 0) or a contact, as the group and contact dialogs add them; returns its id.
    int add(int kod, const QString& name, const QString& tel = {}) {
        if (kod == 0)
            book_.addGroup(name);
        else
            book_.addContact(kod, name, tel);
        book_.reopenContacts();
        return book_.snapshot()->rows().back().id;
    }
    int generalGroup() { return book_.snapshot()->rows().front().id; }
    // The balance an earlier sign-in learned, without a sign-in of the dialog's own.
    void knowBalance(int balance) {
        const QSignalBlocker quiet(account_);
        account_.signedIn(kDemo, balance);
    }

    // The main window's send command with `row` selected in the tree.
    void prepareFor(int row) {
        ASSERT_TRUE(book_.locate(row));
        dialog_->prepare();
    }
    // Writes `text` and presses "Отправить SMS".
    void send(const QString& text) {
        paste(editor(), text);
        sendButton().click();
    }

    MessageEditor& editor() { return *control<MessageEditor>(*dialog_, "RichEdit1"); }
    QPushButton& sendButton() { return *control<QPushButton>(*dialog_, "Button1"); }
    QCheckBox& translit() { return *control<QCheckBox>(*dialog_, "CheckBox1"); }
    QComboBox& senderBox() { return *control<QComboBox>(*dialog_, "Edit3"); }
    QString caption(const char* name) { return control<QLabel>(*dialog_, name)->text(); }
    QString panel(int i) {
        return control<QLabel>(*dialog_, QStringLiteral("StatusPanel%1").arg(i).toLatin1())->text();
    }
    QString numberList() {
        return control<QPlainTextEdit>(*dialog_, "tel")->document()->firstBlock().text();
    }

    int historyRows() {
        book_.reopenHistory();
        return book_.history()->rowCount();
    }
    QString history(int column) { return book_.history()->index(0, column).data().toString(); }
    std::vector<std::string> targets() const {
        std::vector<std::string> result;
        for (const auto& request : server_.requests()) result.push_back(request.target);
        return result;
    }
    // The one send request the gateway received.
    emulator::RecordedRequest sendRequest() const {
        std::vector<emulator::RecordedRequest> sends;
        for (const auto& request : server_.requests())
            if (request.param("logn")) sends.push_back(request);
        EXPECT_EQ(sends.size(), 1u);
        return sends.empty() ? emulator::RecordedRequest{} : sends.front();
    }

    TempSettings settings_;
    BoxRecorder boxes_;
    QTemporaryDir data_;
    emulator::GatewayEmulator server_{quietDemo()};
    SettingsStore store_{[] {
        SettingsStore::Options options;
        options.keyringService = uniqueKeyringService();
        return options;
    }()};
    ValuesInEffect values_;
    ContactBook book_;
    // Failed attempts pause only briefly; their number is what counts here.
    GatewayClient gateway_{GatewayClient::Options{
        5, std::chrono::milliseconds(10), std::chrono::seconds(30), std::chrono::seconds(30)}};
    SenderList senders_;
    ProgramProfile profile_;
    Account account_{values_};
    QStringList accountShown_;
    std::unique_ptr<TForm5> dialog_;
};

}  // namespace pelikon::test
