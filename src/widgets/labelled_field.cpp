#include "widgets/labelled_field.h"

#include <QFormLayout>
#include <QLabel>

namespace pelikon {

QString withoutMnemonic(const QString& text) {
    QString drawn;
    drawn.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" is x; "&&" is one "&".
        if (text.at(i) == u'&' && ++i == text.size()) break;
        drawn += text.at(i);
    }
    return drawn;
}

QString spokenLabel(const QString& text) {
    QString spoken = withoutMnemonic(text).trimmed();
    if (spoken.endsWith(u':')) spoken.chop(1);
    return spoken.trimmed();
}

QLabel* addLabelledRow(QFormLayout& form, const char* name, const QString& text, QWidget* field) {
    // The form sets the buddy for a row it labels itself, not for a label handed to it.
    form.addRow(text, field);
    auto* label = qobject_cast<QLabel*>(form.labelForField(field));
    Q_ASSERT(label);
    label->setObjectName(QString::fromLatin1(name));
    if (field->accessibleName().isEmpty()) field->setAccessibleName(spokenLabel(text));
    return label;
}

}  // namespace pelikon
