#pragma once

#include <QDialog>

#include "base/program_objects.h"
#include "messaging/core/recipients.h"
#include "messaging/ui/send_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace pelikon {

class MessageEditor;
struct PersonalPlan;
struct PersonalTextCheck;
struct SendOrder;

// "Отправка SMS": the message is written here and sent to one contact or to every contact of a
// group in one gateway request. Created once, shown without modality by the main window's send
// command and hidden again; an accepted message goes into the history. A text naming its
// recipient ("{имя}") goes as one request per recipient instead, each filled with that name.
// The header's tools offer saved templates and a preview of what each recipient gets.
class TForm5 : public QDialog {
    Q_OBJECT
  public:
    TForm5(const ProgramObjects& objects, SendContext context, QWidget* parent = nullptr);

    // The main window's send command: fills the dialog for the contact book's current row (a
    // contact, or every contact of a group), clears the text and shows the dialog.
    void prepare();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

  private:
    void buildLayout();
    void buildHeader();
    void buildStatusBar();
    void showRecipients(const Recipients& recipients);
    // The recipient caption in "Кому:", the dialog as wide as it needs.
    void showCaption(const QString& caption);
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void RichEdit1Change();
    // Replaces the editor's text as the program does: one change, whatever the limit.
    void setMessageText(const QString& text);
    // What the dialog's controls ask to send, read once, as a value.
    SendOrder orderNow() const;
    void send(const SendOrder& order);
    void signInAgain();
    void showPreview();
    // "Отправить позже...": the message goes into the outbox instead of to the gateway.
    void sendLater();
    void showSenders();
    // The progress panel while idle: what the balance will be after this send.
    void showForecast();

    ProgramObjects objects_;
    SendContext context_;

    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Edit3 = nullptr;
    MessageEditor* RichEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* panels_[3] = {};
    Recipients recipients_;  // as the last preparation found them; the labels only show them
    qint64 smsTotal_ = 0;    // what the SMS panel counts
    int captionRoom_ = 0;    // how much wider than designed the caption made the dialog
    bool sending_ = false;
    QLabel* smsCount = nullptr;
    QPlainTextEdit* tel = nullptr;
};

}  // namespace pelikon
