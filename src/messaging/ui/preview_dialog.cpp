/*
 * Builds a read-only window from a finished send preview: a summary on top, then the problem if
 * there is one, then a scrolling column of texts, then the close button. The constructor does all
 * the work once, taking the wording from summaryOf and calling addItem for each text. No reference
 * to the preview is kept, so later edits to the message do not reach an open window. Qt parents
 * own the widgets and delete them with the dialog.
 */
#include "messaging/ui/preview_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/look.h"

namespace pelikon {
namespace {

// The order of the checks matters: a problem wins over an empty text, and either one returns
// before any counts are given. The problem line ends in a colon because the constructor puts the
// problem itself right below it.
QString summaryOf(const SendPreview& preview) {
    if (!preview.problem.isEmpty()) return QStringLiteral("Сообщение нельзя отправить:");
    if (preview.emptyText)
        return QStringLiteral(
            "Текст сообщения пуст: напишите его, и здесь будет видно, что "
            "получит каждый получатель.");
    QString summary = (preview.personal ? QStringLiteral("Каждый получатель получит свой текст.")
                                        : QStringLiteral("Все получатели получат один и тот же "
                                                         "текст.")) +
                      QStringLiteral("\nПолучателей: %1, всего SMS: %2.")
                          .arg(preview.recipients)
                          .arg(preview.smsTotal);
    // Only personal texts differ between recipients, so only they need the note on a shortened
    // list: with 12 recipients and 5 items it says that the first 5 are shown.
    if (preview.personal && preview.recipients > int(preview.items.size()))
        summary += QStringLiteral(" Показаны первые %1.").arg(preview.items.size());
    if (preview.repeats > 0) summary += u'\n' + repeatsMergedText(preview.repeats);
    if (preview.stopped > 0) summary += u'\n' + stoppedText(preview.stopped) + u'.';
    return summary;
}

// One text: whom it goes to, the text itself (selectable, for copying) and its count.
void addItem(QVBoxLayout& layout, const PreviewItem& item, int index, QWidget* parent) {
    // The index keeps object names distinct: the first text gets PreviewCaption0, PreviewText0 and
    // PreviewCounts0.
    auto* caption = namedLabel(QStringLiteral("PreviewCaption%1").arg(index).toLatin1().constData(),
                               item.caption + u':', parent);
    makeBold(*caption);
    auto* text = new QPlainTextEdit(item.text, parent);
    text->setObjectName(QStringLiteral("PreviewText%1").arg(index));
    text->setReadOnly(true);
    text->setAccessibleName(item.caption);
    // Tab moves on to the next control, so the keyboard can walk through the texts to the button.
    text->setTabChangesFocus(true);
    // Four lines each, so five texts stay in view together; a longer one scrolls.
    text->setFixedHeight(QFontMetrics(text->font()).lineSpacing() * 4 + 10);
    caption->setBuddy(text);
    auto* counts = namedLabel(
        QStringLiteral("PreviewCounts%1").arg(index).toLatin1().constData(),
        QStringLiteral("Символов: %1, SMS: %2").arg(item.characters).arg(item.sms), parent);
    layout.addWidget(caption);
    layout.addWidget(text);
    layout.addWidget(counts);
}

}  // namespace

SendPreviewDialog::SendPreviewDialog(const SendPreview& preview, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SendPreviewDialog"));
    setWindowTitle(QStringLiteral("Предпросмотр"));
    setFont(windowFont());
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* summary = namedLabel("PreviewSummary", summaryOf(preview), this);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    if (!preview.problem.isEmpty()) {
        auto* problem = namedLabel("PreviewProblem", preview.problem, this);
        problem->setWordWrap(true);
        problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
        showAsWarning(*problem, true);
        layout->addWidget(problem);
    }

    if (!preview.items.empty()) {
        // Five personal texts may be taller than a screen's part a dialog should take.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("PreviewTexts"));
        // The inner widget follows the width of the scroll area, so long texts wrap to the window
        // as it is resized.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* texts = new QWidget(scroll);
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < preview.items.size(); ++i)
            addItem(*column, preview.items[i], int(i), texts);
        // Takes up the spare height below the last text, so a few texts stay together at the top.
        column->addStretch();
        scroll->setWidget(texts);
        layout->addWidget(scroll, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Only a starting size: two or more texts open at 460 high, one or none at 260.
    resize(440, preview.items.size() > 1 ? 460 : 260);
}

}  // namespace pelikon
