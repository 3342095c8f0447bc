#include "messaging/ui/message_editor.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <limits>
#include <utility>

#include "base/windows1251.h"

namespace pelikon {
namespace {

bool carriable(const QString& text) {
    return firstUnencodable(text).isNull();
}

// The text a key press inserts, as the editor itself decides it; empty for every other key.
QString insertedByKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::InsertParagraphSeparator) ||
        event.matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event.text();
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')) return text;
    return QString();
}

}  // namespace

MessageEditor::MessageEditor(QWidget* parent) : QPlainTextEdit(parent) {}

qsizetype MessageEditor::room() const {
    if (maxLength_ <= 0) return std::numeric_limits<qsizetype>::max();
    const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
    return std::max<qsizetype>(0, maxLength_ - kept);
}

void MessageEditor::typeText(const QString& text) {
    QString keys = text;
    keys.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    keys.replace(u'\r', u'\n');
    bool first = true;
    for (const QChar c : std::as_const(keys)) {
        const QString key(c);
        // What a key press would not insert is left out, as the keyboard cannot type it.
        if ((!c.isPrint() && c != u'\n' && c != u'\t') || !carriable(key)) continue;
        if (room() < 1) break;
        QTextCursor cursor = textCursor();
        if (first)
            cursor.beginEditBlock();
        else
            cursor.joinPreviousEditBlock();
        cursor.insertText(key);
        // Ending the block tells the text changed, so the owner can set the next limit.
        cursor.endEditBlock();
        setTextCursor(cursor);
        first = false;
    }
    ensureCursorVisible();
}

void MessageEditor::keyPressEvent(QKeyEvent* event) {
    const QString text = insertedByKey(*event);
    if (!text.isEmpty() && (!carriable(text) || text.size() > room())) {
        event->accept();  // swallowed: nothing is typed
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MessageEditor::inputMethodEvent(QInputMethodEvent* event) {
    QString commit = event->commitString();
    if (!commit.isEmpty()) {
        if (!carriable(commit)) commit.clear();
        const qsizetype allowed = room() + event->replacementLength();
        if (commit.size() > allowed) commit.truncate(allowed);
        event->setCommitString(commit, event->replacementStart(), event->replacementLength());
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MessageEditor::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString text = source->text();
    // A pasted Windows line break is one line break, as typing Enter gives.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (!carriable(text)) return;
    text.truncate(std::min(text.size(), room()));
    if (text.isEmpty()) return;
    QMimeData admitted;
    admitted.setText(text);
    QPlainTextEdit::insertFromMimeData(&admitted);
}

}  // namespace pelikon
