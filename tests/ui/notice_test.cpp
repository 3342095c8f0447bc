// A notice: a real box that leaves the program running underneath.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "widgets/message_box.h"

namespace pelikon {
namespace {

QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

TEST(Notice, ReturnsAtOnceAndTakesInputAboveADialogRunModally) {
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();

    showNotice({nullptr, QStringLiteral("Pelikon — демо"), QStringLiteral("Пароль: Abc123"),
                BoxIcon::Information, BoxButtons::Ok});

    QPointer<QMessageBox> box = openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Pelikon — демо"));
    EXPECT_EQ(box->text(), QStringLiteral("Пароль: Abc123"));
    // The newest modal window is the one that takes input: the user can read, copy and close it.
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);

    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << "a closed notice stays in memory";
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
}

// A login "<b>x</b>" or a captive portal's page in a reply is shown as the characters it is.
TEST(Notice, EveryRealBoxShowsItsTextAsPlainText) {
    const QString markup = QStringLiteral("Логин: <b>x</b><br>ещё");
    showNotice({nullptr, QStringLiteral("Pelikon"), markup, BoxIcon::Information, BoxButtons::Ok});
    QPointer<QMessageBox> notice = openBox();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    notice->close();

    // A modal box: looked at from inside its own loop, then closed.
    Qt::TextFormat modalFormat = Qt::RichText;
    QString modalText;
    QTimer::singleShot(0, [&] {
        if (QMessageBox* box = openBox()) {
            modalFormat = box->textFormat();
            modalText = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    showWarning(nullptr, markup);
    EXPECT_EQ(modalText, markup);
    EXPECT_EQ(modalFormat, Qt::PlainText);
}

TEST(Notice, GoesToTheInstalledHandlerLikeAnyBox) {
    QList<BoxRequest> seen;
    const BoxHandler previous = setBoxHandler([&](const BoxRequest& request) {
        seen << request;
        return BoxAnswer::Ok;
    });
    showNotice({nullptr, QStringLiteral("Pelikon — демо"), QStringLiteral("text"),
                BoxIcon::Information, BoxButtons::Ok});
    setBoxHandler(previous);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front().text, QStringLiteral("text"));
    EXPECT_EQ(openBox(), nullptr);
}

}  // namespace
}  // namespace pelikon
