// The transfer dialog in the program's windows, with a payer, a friend and every box the user met.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <cstddef>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/ui/transfer_dialog.h"
#include "pelikon/build_config.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/modal.h"
#include "support/program_harness.h"
#include "widgets/message_box.h"

namespace pelikon::test {

inline const std::string kPayer = "payer@pelikon.example";
inline const std::string kFriend = "friend@pelikon.example";

// A message box as the user met it, with the state of the windows behind it.
struct SeenBox {
    QString text;
    BoxIcon icon;
    BoxButtons buttons;
    bool barHidden;
    bool buttonEnabled;
    bool waitCursor;
};

// What one press of "Отправить" left behind.
struct Outcome {
    int result = 0;           // what exec() gave: Accepted when the dialog closed itself
    bool stayedOpen = false;  // still open right after the press
};

class TransferDialogTest : public ::testing::Test {
  protected:
    static emulator::Config gatewayConfig() {
        auto config = test::quietDemo();
        config.accounts.push_back({kPayer, "pw", 500});
        config.accounts.push_back({kFriend, "f", 0});
        config.accounts.push_back({build::kServiceAccount, "svc", 1000});
        return config;
    }

    TransferDialogTest() {
        // The account the program is signed in with, and returns to after a transfer.
        store(QStringLiteral("login"), QStringLiteral("demo@pelikon.example"));
        program_.store().Write(settings::kPassword, QStringLiteral("demo"));
        program_.start();
        previous_ = setBoxHandler([this](const BoxRequest& box) {
            seen.append({box.text, box.icon, box.buttons, barHidden(), button1()->isEnabled(),
                         QApplication::overrideCursor() != nullptr});
            return box.buttons == BoxButtons::YesNo ? answer : BoxAnswer::Ok;
        });
    }
    ~TransferDialogTest() override { setBoxHandler(std::move(previous_)); }

    void store(const QString& name, const QString& value) {
        program_.store().WriteString(QStringLiteral("pelko"), name, value);
    }
    TForm1& main() { return program_.main(); }
    TForm8& dialog() { return *program_.dialogs().transfer; }
    QLabel* bar(const char* name) { return control<QLabel>(main(), name); }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(dialog(), name); }
    QPushButton* button1() { return control<QPushButton>(dialog(), "Button1"); }

    bool barHidden() {
        return bar("Label5")->isHidden() && bar("LabelLogin")->isHidden() &&
               bar("LabelBalans")->isHidden();
    }
    bool barShown() {
        return !bar("Label5")->isHidden() && !bar("LabelLogin")->isHidden() &&
               !bar("LabelBalans")->isHidden();
    }

    // Opens the dialog, fills it in as the user would and presses "Отправить" once.
    Outcome send(const std::string& payer, const QString& password, const std::string& recipient,
                 const QString& amount) {
        Outcome outcome;
        outcome.result = test::execWhile(dialog(), [&] {
            edit("Edit1")->setText(QString::fromStdString(payer));
            edit("Edit2")->setText(password);
            edit("Edit3")->setText(QString::fromStdString(recipient));
            edit("Edit4")->setText(amount);
            requestsBefore_ = program_.gateway().requests().size();
            button1()->click();
            outcome.stayedOpen = dialog().isVisible();
        });
        return outcome;
    }

    // The requests the press sent, after the commission query of the showing.
    std::vector<std::string> sent() const {
        std::vector<std::string> targets;
        const auto requests = program_.gateway().requests();
        for (std::size_t i = requestsBefore_; i < requests.size(); ++i)
            targets.push_back(requests[i].target);
        return targets;
    }

    // After every press the bar, the button and the cursor are as before it.
    void expectUndone() {
        EXPECT_TRUE(barShown());
        EXPECT_TRUE(button1()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    test::ProgramHarness program_{gatewayConfig()};
    BoxHandler previous_;
    std::size_t requestsBefore_ = 0;

    QList<SeenBox> seen;
    BoxAnswer answer = BoxAnswer::Yes;
};

}  // namespace pelikon::test
