/*
 * Keeps the sender names and the chosen position together; a rebuild clears the choice, so callers
 * select again afterwards.
 */
#include "gateway/core/sender_list.h"

namespace pelikon {

void SenderList::rebuildFrom(const QString& reply) {
    QStringList names;
    // "A|B||A" gives A and B.
    for (const QString& field : reply.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!names.contains(field)) names << field;
    names_ = names;
    selected_ = -1;
    Q_EMIT namesChanged();
}

void SenderList::select(int index) {
    selected_ = (index >= 0 && index < names_.size()) ? index : -1;
    Q_EMIT selectionChanged(selected_);
}

}  // namespace pelikon
