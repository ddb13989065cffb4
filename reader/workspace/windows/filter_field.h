// The one-window layout's filter: a search field above the message list
// that narrows it to the messages matching what is typed, with the filter
// dialog's choices (where to look, case, regular expression, unread only)
// and its search, on a thread of its own. Esc clears it.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "reader/reading/message_filter.h"
#include "reader/reading/reading_state.h"
#include "reader/widgets/window_messages.h"

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tavro {

// From the field's search thread: how far it has come. `search` tells the
// field's searches apart, so that what a stopped one still said is dropped.
struct FilterFieldProgressed {
  FilterProgress progress;
  int search = 0;
};

class FilterField : public QWidget, public Receives<FilterFieldProgressed> {
  Q_OBJECT

 public:
  // `applied` runs whenever the view's list marks changed: the list is to
  // be built again.
  FilterField(QWidget* parent, std::function<void()> applied);
  ~FilterField() override;

  // The view filtered from now on, none while no view is shown; a new view
  // starts unfiltered, with its own filter's choices.
  void SetView(ReadingState* state);

  QLineEdit* Text() const { return text_; }
  // The text takes the keys, all of it selected.
  void Focus();
  // What stands beside the field: a problem with the search, or a note.
  QLabel* Note() const { return note_; }
  bool Searching() const { return searching_; }
  // The search the field describes now; every message shown when it is
  // empty.
  void Apply();
  // Esc: the text goes and every message is shown again.
  void Clear();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void On(FilterFieldProgressed& message) override;
  // Each choice of the menu and the filter flag it stands for.
  std::array<std::pair<QAction*, std::uint32_t>, 7> Choices() const;
  // The choices into the view's filter settings.
  FilterSettings ReadBack() const;
  void ShowChoices(const FilterSettings& settings);
  void StopSearch();

  std::function<void()> applied_;
  ReadingState* state_ = nullptr;
  FilterSearch search_;
  bool searching_ = false;
  int searchNumber_ = 0;

  QLineEdit* text_ = nullptr;
  QToolButton* choices_ = nullptr;
  QAction* sender_ = nullptr;
  QAction* receiver_ = nullptr;
  QAction* subject_ = nullptr;
  QAction* message_ = nullptr;
  QAction* unreadOnly_ = nullptr;
  QAction* caseSensitive_ = nullptr;
  QAction* regularExpression_ = nullptr;
  QLabel* note_ = nullptr;
  QTimer* typing_ = nullptr;
};

}  // namespace tavro
