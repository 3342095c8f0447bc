#pragma once

#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace pelikon {

// Every message box of the program goes through here, so tests can record boxes and answer
// them instead of blocking on a modal QMessageBox.
enum class BoxIcon { Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

struct BoxRequest {
    BoxRequest(QWidget* parent = nullptr, QString caption = {}, QString text = {},
               BoxIcon icon = BoxIcon::Information, BoxButtons buttons = BoxButtons::Ok)
        : parent(parent),
          caption(std::move(caption)),
          text(std::move(text)),
          icon(icon),
          buttons(buttons) {}

    QWidget* parent = nullptr;
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::Information;
    BoxButtons buttons = BoxButtons::Ok;
    // The texts of the Yes and No buttons when they name what they do; empty: the standard ones.
    QString yesText;
    QString noText;
};

using BoxHandler = std::function<BoxAnswer(const BoxRequest&)>;

// Shows a modal box (or hands it to the installed handler) and returns the answer.
BoxAnswer showBox(const BoxRequest& request);

// Shows a box and returns at once, while it stays open; the installed handler gets it like any
// other box (its answer unused). For news that arrives while the program is busy.
void showNotice(const BoxRequest& request);

// Installs a handler in place of real boxes; an empty handler restores them. Returns the
// handler that was installed before.
BoxHandler setBoxHandler(BoxHandler handler);

// The program's usual boxes: caption "Pelikon", one OK button (Yes/No for a question).
void showInformation(QWidget* parent, const QString& text);
void showWarning(QWidget* parent, const QString& text);
bool askYesNo(QWidget* parent, const QString& text);
// A question with two ways on and a way back: Yes, No (each named by its text) or Cancel. The
// No choice is the default, Escape cancels.
BoxAnswer askTwoWaysOrCancel(QWidget* parent, const QString& text, const QString& yesText,
                             const QString& noText);

// The standard error box: the error's own text, caption "Pelikon", error icon.
void showError(QWidget* parent, const QString& text);

// Runs a handler's body; an error escaping it is shown in the standard error box, so no
// exception ever reaches Qt's event loop. Returns false when the body failed.
bool guarded(QWidget* parent, const std::function<void()>& body);

}  // namespace pelikon
