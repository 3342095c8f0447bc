#pragma once

#include <QString>
#include <vector>

#include "messaging/core/recipients.h"

namespace pelikon {

struct PersonalPlan;

// What a phone shows of `text` once sent: the request drops every "&", and the gateway turns
// "*1" and "*2" back into "?" and "=", those the user typed as well.
QString deliveredText(const QString& text);

// One text of the preview and whom it goes to.
struct PreviewItem {
    QString caption;     // the recipients' caption, or one recipient's for a personal text
    QString text;        // as the phone shows it, transliterated when asked
    int characters = 0;  // as the status bar counts the text
    int sms = 0;         // SMS this one copy takes
};

// What the send dialog's "Предпросмотр" shows, worked out from plain values.
struct SendPreview {
    bool personal = false;
    // A plain text: the one text for everyone. A personal text: the first kPreviewPeople
    // recipients' own texts, in recipient order.
    std::vector<PreviewItem> items;
    int recipients = 0;
    int repeats = 0;         // numbers written more than once, sent once each
    int stopped = 0;         // numbers left out as on the stop list
    qint64 smsTotal = 0;     // what the whole send costs
    QString problem;         // why a personal text cannot be sent; no items then
    bool emptyText = false;  // nothing but blanks written yet: no items, nothing to show
};

inline constexpr int kPreviewPeople = 5;

SendPreview previewSend(const Recipients& recipients, const QString& typed, bool translit);

// What a preview, a confirmation and the command line's dry run say of `repeats` numbers merged;
// empty when there were none.
QString repeatsMergedText(int repeats);

// The question asked before a personal send leaves: the first three recipients' texts and the
// SMS summed over every recipient.
QString personalSendQuestion(const PersonalPlan& plan);

}  // namespace pelikon
