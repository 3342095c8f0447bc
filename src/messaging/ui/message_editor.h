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
