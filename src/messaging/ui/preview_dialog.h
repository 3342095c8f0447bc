#pragma once

#include <QDialog>

#include "messaging/core/send_preview.h"

namespace pelikon {

// "Предпросмотр": what each recipient's phone will show, with the count of every text and of
// the whole send. Read-only; opened modally over the send dialog.
class SendPreviewDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SendPreviewDialog(const SendPreview& preview, QWidget* parent = nullptr);
};

}  // namespace pelikon
