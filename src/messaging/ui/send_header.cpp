/*
 * Lays out the white strip at the top of the send dialog by fixed coordinates, not by a layout.
 * The constructor does all the work, and its order matters: the title takes its size from its
 * font, and the tools get the room left to its right. Clicks on the preview and send-later tools
 * leave as signals, while the templates tool is handed out through templatesButton() so that a
 * menu can be attached.
 */
#include "messaging/ui/send_header.h"

#include <QLabel>
#include <QToolButton>

#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/tool_row.h"

namespace pelikon {
namespace {

constexpr int kHeight = 78;
// The tools: above the rule text, ending where its room ends.
constexpr int kToolsTop = 4;
// Exclusive: a QRect made of two corner points includes both, hence the - 1 where the row is
// built. It covers y 4 to 25, clear of the rule text at 30.
constexpr int kToolsBottom = 26;

}  // namespace

SendHeader::SendHeader(int width, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Shape1"));
    setGeometry(0, 0, width, kHeight);
    paintWhite(*this);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(12, 6, 76, 70);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(themedIcon(QStringLiteral("mail-send")).pixmap(64, 64));

    auto* title = new QLabel(QStringLiteral("Отправка SMS"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(tahoma(19));
    title->move(88, 7);
    // Must follow setFont and come before the tools, whose left edge is measured from this label's
    // right one.
    title->adjustSize();

    auto* rule = new QLabel(
        QStringLiteral("допустимая длина одной SMS в кириллице 69, в транслите до 159 символов, "
                       "более длинные сообщения будут автоматически разбиваться на несколько "
                       "SMS, не все телефоны корректно склеивают длинные SMS"),
        this);
    rule->setObjectName(QStringLiteral("Label2"));
    rule->setWordWrap(true);
    rule->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitWrapped(*rule, QRect(89, 30, width - 89 - 8, kHeight - 30 - 2), tahoma(11));

    // Right of the title with a gap, above the rule text.
    auto* tools = new ToolRow(*this, QRect(QPoint(title->geometry().right() + 9, kToolsTop),
                                           QPoint(width - 8 - 1, kToolsBottom - 1)));
    tools->setObjectName(QStringLiteral("HeaderTools"));
    templatesButton_ = tools->addTool("TemplatesButton", QStringLiteral("Шаблоны"));
    // A press opens the menu at once, so this tool needs no clicked connection like the two below.
    templatesButton_->setPopupMode(QToolButton::InstantPopup);
    connect(tools->addTool("PreviewButton", QStringLiteral("Предпросмотр")), &QToolButton::clicked,
            this, &SendHeader::previewRequested);
    connect(tools->addTool("SendLaterButton", QStringLiteral("Отправить позже...")),
            &QToolButton::clicked, this, &SendHeader::sendLaterRequested);
}

}  // namespace pelikon
