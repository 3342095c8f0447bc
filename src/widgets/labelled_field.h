#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QWidget;

namespace pelikon {

// A control's text as it is drawn: without the "&" that marks its Alt key ("&&" is one "&").
QString withoutMnemonic(const QString& text);

// The label's text as a screen reader says it: without the "&" that marks its Alt key ("&&"
// is one "&") and without the colon at its end.
QString spokenLabel(const QString& text);

// A row of `form`: the label `text` (its "&" marks the Alt key) names `field` as its buddy, so
// the key moves to the field and a screen reader names the field by it; a field without an
// accessible name of its own takes the label's spoken text. Returns the label, named `name`.
QLabel* addLabelledRow(QFormLayout& form, const char* name, const QString& text, QWidget* field);

}  // namespace pelikon
