// The keys of a reading window and of its sizing sample: one event filter
// on their message text, sliders and command buttons, which also shows a
// button's status text when the pointer or the focus reaches it.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "reader/reading/windows/reading_command_row.h"
#include "reader/reading/windows/reading_window_controls.h"

class QKeyEvent;
class QLabel;
class QPlainTextEdit;

namespace tavro {

class MessageTextPresenter;

// What the keys of a window showing a view do beyond its buttons.
struct ViewKeyActions {
  std::function<void()> next;          // "+" and "="
  std::function<void()> previous;      // "-"
  std::function<void()> enterMessage;  // Ctrl+N
  std::function<void()> filterList;    // Ctrl+F, when "~List" is enabled
  std::function<void()> markUnread;    // Ctrl+U
  // Space once the last page is shown.
  std::function<void()> pastLastPage;
  std::function<void()> beep;
  // Ctrl+K and Ctrl+T toggle its kludge lines and raw text.
  MessageTextPresenter* presenter = nullptr;
};

struct ReadingKeyActions {
  ReadingCommandRow::RunCommand run;
  std::function<void()> quit;  // Escape
  // The button Return presses off the buttons; none in the sample.
  std::function<QWidget*()> defaultButton;
  // None in the sample, whose text scrolls as any text does.
  std::optional<ViewKeyActions> view;
};

class ReadingKeys : public QObject {
 public:
  // Watches the controls built inside `window`, which owns this object.
  ReadingKeys(QWidget* window, const ReadingWindowControls& controls, ReadingKeyActions actions);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Outcome { kTaken, kPassedOn, kNotMine };

  bool HandleKey(QObject* watched, QKeyEvent* key);
  Outcome HandleViewKey(const ViewKeyActions& view, QObject* watched, QKeyEvent* key);
  // The keys with Ctrl alone: true when `code` is one of them.
  bool HandleControlKey(const ViewKeyActions& view, int code);
  void ScrollLines(int lines);
  // Space: the next page, past the last one what the window says.
  void NextPage(const ViewKeyActions& view);

  QPlainTextEdit* text_;
  ReadingCommandRow* row_;
  QLabel* status_;
  ReadingKeyActions actions_;
};

}  // namespace tavro
