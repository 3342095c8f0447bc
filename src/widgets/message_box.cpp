/*
 * Hands a box request to the installed handler when there is one, and otherwise puts up a real
 * QMessageBox. The short helpers fill in a BoxRequest and go through showBox, which waits for the
 * answer; showNotice leaves its box open and returns. Both look up the handler at each call, so
 * setBoxHandler takes effect from the next box on. guarded sits on top and turns an escaping
 * exception into an error box.
 */
#include "widgets/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "base/error.h"

namespace pelikon {
namespace {

BoxHandler& installedHandler() {
    static BoxHandler handler;
    return handler;
}

QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can point out an icon added later.
    return QMessageBox::NoIcon;
}

const QString& caption() {
    static const QString text = QStringLiteral("Pelikon");
    return text;
}

}  // namespace

BoxAnswer showBox(const BoxRequest& request) {
    if (const BoxHandler& handler = installedHandler()) return handler(request);

    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    // Texts carry logins, names and gateway replies: a "<b>" in them is text, not markup.
    box.setTextFormat(Qt::PlainText);
    // The buttons must exist before they can be made default or renamed below. With Yes and No
    // alone, Qt takes No for Escape, as the one button with the No role.
    if (request.buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else if (request.buttons == BoxButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // button() gives null for a button the box lacks, so yesText and noText may be set only on
    // requests that have Yes and No.
    if (!request.yesText.isEmpty()) box.button(QMessageBox::Yes)->setText(request.yesText);
    if (!request.noText.isEmpty()) box.button(QMessageBox::No)->setText(request.noText);
    const int result = box.exec();
    if (request.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    if (result == QMessageBox::Yes) return BoxAnswer::Yes;
    if (result == QMessageBox::No) return BoxAnswer::No;
    // The box was closed without Yes or No: that counts as Cancel where it is offered and as No
    // elsewhere, never as consent.
    return request.buttons == BoxButtons::YesNoCancel ? BoxAnswer::Cancel : BoxAnswer::No;
}

void showNotice(const BoxRequest& request) {
    if (const BoxHandler& handler = installedHandler()) {
        handler(request);
        return;
    }
    // On the heap because the box outlives this call; closing it deletes it.
    auto* box = new QMessageBox(toQt(request.icon), request.caption, request.text, QMessageBox::Ok,
                                request.parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // Modal, so it takes input even above a dialog the program runs modally; shown without a
    // loop of its own, so the program goes on underneath.
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->show();
}

BoxHandler setBoxHandler(BoxHandler handler) {
    // A moved-from function has no specified state, so the assignment below must follow. Passing
    // the returned handler back later undoes the installation, even when it is empty.
    BoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void showInformation(QWidget* parent, const QString& text) {
    showBox({parent, caption(), text, BoxIcon::Information, BoxButtons::Ok});
}

void showWarning(QWidget* parent, const QString& text) {
    showBox({parent, caption(), text, BoxIcon::Warning, BoxButtons::Ok});
}

bool askYesNo(QWidget* parent, const QString& text) {
    return showBox({parent, caption(), text, BoxIcon::Question, BoxButtons::YesNo}) ==
           BoxAnswer::Yes;
}

BoxAnswer askTwoWaysOrCancel(QWidget* parent, const QString& text, const QString& yesText,
                             const QString& noText) {
    BoxRequest request(parent, caption(), text, BoxIcon::Question, BoxButtons::YesNoCancel);
    request.yesText = yesText;
    request.noText = noText;
    return showBox(request);
}

void showError(QWidget* parent, const QString& text) {
    showBox({parent, caption(), text, BoxIcon::Error, BoxButtons::Ok});
}

// The catch clauses are tried in order, so Error comes first to have its own text shown. An empty
// body throws std::bad_function_call and ends in the second clause. False comes back only after
// the error box has been answered.
bool guarded(QWidget* parent, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const Error& error) {
        showError(parent, error.text());
    } catch (const std::exception& error) {
        showError(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(parent, QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

}  // namespace pelikon
