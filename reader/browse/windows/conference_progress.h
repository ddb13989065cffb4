// The progress dialog shown while a conference list is built: it names the
// conference being inserted (ConferenceInserting).
#pragma once

#include <QDialog>

#include "reader/browse/windows/browse_messages.h"
#include "reader/widgets/window_messages.h"

class QLabel;

namespace tavro {

class ConferenceProgressDialog : public QDialog, public Receives<ConferenceInserting> {
  Q_OBJECT

 public:
  // Titled with the BBS's name (already decoded for display).
  ConferenceProgressDialog(const QString& bbsName, QWidget* owner);
  QLabel* Line() const { return line_; }

 private:
  void On(ConferenceInserting& message) override;

  QLabel* line_;
};

}  // namespace tavro
