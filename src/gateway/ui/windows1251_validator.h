#pragma once

#include <QString>
#include <QValidator>

class QLabel;
class QLineEdit;
class QWidget;

namespace pelikon {

// Accepts only text that Windows-1251 can carry, typed or pasted, so what the user sees in a
// field that goes to the gateway is exactly what is sent.
class Windows1251Validator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A field whose text goes to the gateway: named, taking only Windows-1251 text, the buddy of its
// label.
QLineEdit* gatewayField(const char* name, QLabel* label, QWidget* parent);

}  // namespace pelikon
