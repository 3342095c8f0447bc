#pragma once

#include <QDialog>

#include "base/program_objects.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelikon {

// Buys messages: asks the gateway for the price of one, takes a quantity and opens the
// service's shop page with the total, the shop code and the program's login. Payment happens
// there.
class TForm10 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm10(const ProgramObjects& objects, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildLayout();
    void FormShow();
    void Edit1Change();
    void Button1Click();
    void buy();

    ProgramObjects objects_;
    // The shop code of the last price reply, 0 until one came.
    int Tag = 0;
    QString price_ = QStringLiteral("0");  // the price as the gateway wrote it, as shown
    QLabel* Label4 = nullptr;              // price of one message
    QLineEdit* Edit1 = nullptr;            // quantity
    QPushButton* Button1 = nullptr;
};

}  // namespace pelikon
