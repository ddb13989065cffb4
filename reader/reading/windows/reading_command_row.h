// The row of command buttons at the foot of a reading window and of its
// sizing sample: the buttons with their labels and mnemonics, what a key
// typed over them presses, and the status line that names them.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>

class QChar;
class QLabel;
class QPushButton;

namespace tavro {

// The command buttons, in the order of their row.
enum class ReadingCommand {
  Previous,
  Next,
  PageUp,
  PageDown,
  NextScreen,
  Reply,
  Enter,
  Copy,
  List,
  Sort,
  Help,
  AddBookmark,
  DeleteBookmark,
  Quit,
};

class ReadingCommandRow : public QWidget {
 public:
  static constexpr std::size_t kCommandCount = static_cast<std::size_t>(ReadingCommand::Quit) + 1;
  using Buttons = std::array<QPushButton*, kCommandCount>;
  using RunCommand = std::function<void(ReadingCommand)>;

  // The buttons show their labels when `labelsAsText`, else their images;
  // a click runs `run`.
  ReadingCommandRow(QWidget* parent, bool labelsAsText, RunCommand run);

  QPushButton* Button(ReadingCommand command) const;
  const Buttons& AllButtons() const { return buttons_; }

  // Presses the visible button whose mnemonic is `letter`, when enabled;
  // false when no visible button has it.
  bool PressMnemonic(QChar letter) const;

  // The label keeps its "~" before the mnemonic and is shown as the text
  // when `asText`; its words spelled out ("Next screen" for "ne~Xt scrn")
  // are the tooltip and the accessible name.
  static void SetLabel(QPushButton* button, const QString& label, bool asText);
  // The Return key: presses the focused button, else `fallback`.
  static void PressReturn(QObject* watched, QWidget* fallback);
  // What the status line shows while `button` has the mouse or the focus:
  // the label's words spelled out.
  static QString StatusText(const QWidget* button);

 private:
  Buttons buttons_ = {};
};

// The status line right of the row.
QLabel* NewStatusField(QWidget* parent);

}  // namespace tavro
