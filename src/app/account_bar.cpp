/*
 * Lays out a fixed-height row with the login on the left and the balance on the right, and turns
 * clicks on the balance into the bar's signals. The labels themselves hold the only state: they
 * start with placeholder texts, which the show methods replace.
 */
#include "app/account_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "widgets/clickable_label.h"
#include "widgets/look.h"

namespace pelikon {

AccountBar::AccountBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(22);
    paintWhite(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 11, 0);
    row->setSpacing(4);

    const QString loginHint = QStringLiteral("Ваш логин в системе");
    Label5 = new QLabel(QStringLiteral("логин:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(tahoma(11));
    Label5->setToolTip(loginHint);
    Label5->setCursor(Qt::PointingHandCursor);

    LabelLogin = new QLabel(QStringLiteral("не подключен"), this);
    LabelLogin->setObjectName(QStringLiteral("LabelLogin"));
    LabelLogin->setFont(tahoma(11, true));
    LabelLogin->setToolTip(loginHint);
    LabelLogin->setCursor(Qt::PointingHandCursor);
    // The login is set at run time; as plain text, one that looks like markup is still shown
    // literally.
    LabelLogin->setTextFormat(Qt::PlainText);
    Label5->setBuddy(LabelLogin);

    // The local pointer keeps the ClickableLabel type, whose clicked signal is connected below;
    // the member is a plain QLabel.
    auto* balance = new ClickableLabel(QStringLiteral("баланс: 0 SMS"), this);
    LabelBalans = balance;
    LabelBalans->setObjectName(QStringLiteral("LabelBalans"));
    QFont font = tahoma(11);
    font.setUnderline(true);
    LabelBalans->setFont(font);
    QPalette blue = LabelBalans->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    LabelBalans->setPalette(blue);
    LabelBalans->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelBalans->setToolTip(QStringLiteral("Пополнить баланс"));
    LabelBalans->setCursor(Qt::PointingHandCursor);
    LabelBalans->setTextFormat(Qt::PlainText);

    row->addWidget(Label5);
    row->addWidget(LabelLogin);
    // The stretch takes all spare width, which keeps the balance at the right edge.
    row->addStretch(1);
    row->addWidget(LabelBalans);

    // Other mouse buttons do nothing. The click's position is passed on only for the menu.
    connect(balance, &ClickableLabel::clicked, this,
            [this](Qt::MouseButton button, const QPoint& at) {
                if (button == Qt::LeftButton) Q_EMIT balanceClicked();
                if (button == Qt::RightButton) Q_EMIT balanceMenuRequested(at);
            });
}

void AccountBar::showAccount(const QString& login, const QString& balanceLine) {
    LabelLogin->setText(login);
    LabelBalans->setText(balanceLine);
}

// The balance keeps its last text, the placeholder included, until showAccount replaces it.
void AccountBar::showLogin(const QString& login) {
    LabelLogin->setText(login);
}

// Only visibility changes: texts set while the labels are hidden appear once they are shown again.
void AccountBar::setTextsShown(bool shown) {
    for (QLabel* label : {Label5, LabelLogin, LabelBalans}) label->setVisible(shown);
}

}  // namespace pelikon
