// "Product information": what the program is, which version, built when,
// on which Qt, under which licence, and where its home and profile are.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavro {

class ProductInformationDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ProductInformationDialog(QWidget* owner);

  QLabel* Details() const { return details_; }

 private:
  QLabel* details_;
  QPushButton* okButton_ = nullptr;
};

// "~Product information".
void RunProductInformationDialog(QWidget* owner);

}  // namespace tavro
