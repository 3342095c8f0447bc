#pragma once

#include <QPlainTextEdit>

namespace pelikon {

// The plain-text message editor. Like a classic edit control it has an input limit: typing
// that would go beyond `maxLength` characters is refused and a paste is cut to the room left,
// while text the program puts in, or text already longer than a limit set later, is never
// shortened. It also takes only characters that Windows-1251 can carry, typed or pasted (a
// paste holding any other character is refused whole), so the count the user sees is what is
// sent. A line break counts as one character.
class MessageEditor : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit MessageEditor(QWidget* parent = nullptr);

    int maxLength() const { return maxLength_; }
    // 0: no limit.
    void setMaxLength(int length) { maxLength_ = length; }

    // Puts `text` in at the cursor as typing it key by key would: each character goes in while
    // the limit in force still has room (a limit that changes with the text is asked again
    // before every character), one Windows-1251 cannot carry is skipped, a line break is Enter.
    // A selection is replaced; the whole insertion is one undo step.
    void typeText(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    // How many characters an insertion at the cursor may still add.
    qsizetype room() const;

    int maxLength_ = 0;
};

}  // namespace pelikon
