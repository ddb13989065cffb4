// The controls a reading window and its sizing sample share, laid out top
// to bottom: the header panel, the message text, the command row and the
// status line.
#pragma once

#include <vector>

#include "reader/reading/windows/reading_command_row.h"

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace tavro {

class MessageHeaderPanel;

struct ReadingWindowControls {
  MessageHeaderPanel* header = nullptr;
  QPlainTextEdit* text = nullptr;
  ReadingCommandRow* row = nullptr;
  QLabel* status = nullptr;
  // What a minimized window hides, in the order it shows them again.
  std::vector<QWidget*> hiddenWhenMinimized;
};

// Built inside `window` (a ReadingKeys then watches their keys); the
// buttons show their labels when `labelsAsText`.
ReadingWindowControls BuildReadingWindowControls(QWidget* window, bool labelsAsText,
                                                 ReadingCommandRow::RunCommand run);

}  // namespace tavro
