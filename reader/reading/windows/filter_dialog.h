// The filter dialog of a message list: the search text, where to look and
// how, and the search itself on a thread of its own while the dialog shows
// how far it has come.
#pragma once

#include <QDialog>

#include "reader/reading/message_filter.h"
#include "reader/reading/reading_state.h"
#include "reader/widgets/window_messages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tavro {

// From the search thread to its dialog: how far the search has come, and
// its end.
struct FilterProgressed {
  FilterProgress progress;
};

class FilterDialog : public QDialog, public Receives<FilterProgressed> {
  Q_OBJECT

 public:
  // Ends with 1 after a finished search or "C~lear" (the list is then built
  // again), 0 otherwise. `state` is the reading window's.
  FilterDialog(QWidget* list, ReadingState& state);
  ~FilterDialog() override;

  bool IsSearching() const { return searching_; }

  // "C~ancel", Esc and the close command; a running search is stopped.
  void reject() override;

 private:
  void On(FilterProgressed& message) override;

  // The controls into the view's filter settings, as every command starts.
  void ReadBack();
  void Search();
  void Clear();
  void ShowSearching(bool searching);
  void Warn(const QString& text);
  void ReportSearchFailure();

  ReadingState& state_;
  FilterSearch search_;
  bool searching_ = false;

  QLineEdit* searchText_ = nullptr;
  QCheckBox* sender_ = nullptr;
  QCheckBox* receiver_ = nullptr;
  QCheckBox* subject_ = nullptr;
  QCheckBox* message_ = nullptr;
  QCheckBox* unreadOnly_ = nullptr;
  QCheckBox* caseSensitive_ = nullptr;
  QCheckBox* regularExpression_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QLabel* searchingLabel_ = nullptr;
  QLineEdit* searched_ = nullptr;
  QLabel* foundLabel_ = nullptr;
  QLineEdit* found_ = nullptr;
  QSlider* percent_ = nullptr;
};

}  // namespace tavro
