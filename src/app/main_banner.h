#pragma once

#include <QWidget>

class QLabel;

namespace pelikon {

// The main window's white banner ("Banner"): the logo, the program's title and its one-line
// description. A click on the hot spot over the logo asks for the program page.
class MainBanner : public QWidget {
    Q_OBJECT
  public:
    explicit MainBanner(QWidget* parent);

  Q_SIGNALS:
    void programPageRequested();

  private:
    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};

}  // namespace pelikon
