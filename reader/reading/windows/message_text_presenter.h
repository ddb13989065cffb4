// What the text area of a reading window shows of a message: its text in
// its character set (UTF-8 where the packet says so, else CP437), without
// the kludge lines at its top, and a text of ANSI sequences played in the
// 16 CGA colours in the fixed-width font. Two keys of the window turn the
// kludge lines on and the raw text of an ANSI message on; each stays so for
// the following messages until it is pressed again.
#pragma once

#include <QString>
#include <string>

#include "reader/files/kludge_lines.h"

class QPlainTextEdit;

namespace tavro {

class MessageTextPresenter {
 public:
  explicit MessageTextPresenter(QPlainTextEdit* area) : area_(area) {}

  // A new message: its text as the reading state keeps it, whether its
  // packet is QWKE (whose long-field lines are kludge lines too) and
  // whether it is UTF-8. Shows it.
  void Show(const std::string& text, bool qwke, bool utf8);
  // The kludge lines of the message shown; views into its text, kept here.
  const KludgeBlock& Kludges() const { return kludges_; }

  // The kludge lines the area does not show (decoded as the text is), for a
  // copy that asks for them; empty while they are shown.
  QString HiddenKludgeText() const;

  void ToggleKludgeLines();
  void ToggleRawText();
  bool ShowsKludgeLines() const { return withKludges_; }
  // The message is drawn from its ANSI sequences (not the raw text).
  bool ShowsRendered() const { return ansi_ && !raw_; }

 private:
  void Refill();
  QString Decoded(std::string_view bytes) const;

  QPlainTextEdit* area_;
  std::string text_;
  KludgeBlock kludges_;
  bool utf8_ = false;
  bool ansi_ = false;  // the text below the kludge lines holds ANSI sequences
  bool withKludges_ = false;
  bool raw_ = false;
};

}  // namespace tavro
