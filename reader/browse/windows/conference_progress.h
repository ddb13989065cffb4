// The progress dialog shown while a conference list is built: it
// names the conference being inserted (kConferenceProgress).
#pragma once

#include <QDialog>

class QLabel;

namespace tavro {

class ConferenceProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Titled with the BBS's name (already decoded for display).
  ConferenceProgressDialog(const QString& bbsName, QWidget* owner);
  QLabel* Line() const { return line_; }

 protected:
  void customEvent(QEvent* event) override;

 private:
  QLabel* line_;
};

}  // namespace tavro
