// The message list of a reading window: every message of its view that the
// filter leaves, in the window's display order, with totals; it goes to a
// message, filters the list, builds it again and bookmarks messages. It is
// made by the reading window's first "~List", then only hidden and shown,
// and goes with the reading window. It is a window of its own on the
// desktop, where the user last put it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "reader/reading/reading_state.h"
#include "reader/reading/windows/reading_messages.h"
#include "reader/widgets/window_messages.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tavro {

class MessageListModel;
class ReadingWindow;

class MessageListWindow : public QDialog,
                          public Receives<RebuildMessageList>,
                          public Receives<ShownMessageChanged> {
  Q_OBJECT

 public:
  // The list of `reader`'s view; waits for its headers, starts unfiltered
  // and shows itself.
  MessageListWindow(ReadingState& state, ReadingWindow& reader);
  ~MessageListWindow() override;

  QTreeView* Container() const { return view_; }
  MessageListModel* Model() const { return model_; }

  // "~Cancel", Esc and the close command.
  void reject() override;
  // "~Filter" (also Ctrl+F here and in the reading window).
  void Filter();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void On(RebuildMessageList& message) override;
  void On(ShownMessageChanged& message) override;

  void Rebuild();
  // The row of the reading window's message becomes the current one.
  void SelectShownMessage();
  void ShowTotals();
  std::optional<std::uint16_t> SelectedMessage() const;
  std::uint16_t ShownMessage() const;
  void GoTo();
  void Bookmark();
  // "GotoPos", "GotoVert" and "GotoCheck".
  void SavePlacement();
  void ReturnToReader();

  ReadingState& state_;
  ReadingWindow& reader_;
  MessageListModel* model_ = nullptr;
  QTreeView* view_ = nullptr;
  QPushButton* goToButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* filterButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QPushButton* bookmarkButton_ = nullptr;
  QCheckBox* keepOpen_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* unread_ = nullptr;
};

}  // namespace tavro
