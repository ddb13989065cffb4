// What the text area of a reading window shows of a message: its text in
// its character set (UTF-8 where the packet says so, the set its kludge
// lines name, else CP437), without the kludge lines at its top, and a text
// of ANSI sequences or Ctrl-A attribute codes drawn in the 16 CGA colours
// in the fixed-width font. Two keys of the window turn the kludge lines on
// and the raw text of such a message on; each stays so for the following
// messages until it is pressed again.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "reader/files/kludge_lines.h"
#include "reader/reading/message_charset.h"

class QPlainTextEdit;

namespace tavro {

class MessageTextPresenter {
 public:
  explicit MessageTextPresenter(QPlainTextEdit* area) : area_(area) {}

  // A new message: its text as the reading state keeps it, its header,
  // whether its packet is QWKE (whose lines that give a field of the header
  // whole are kludge lines too) and whether it is UTF-8. Shows it.
  void Show(const std::string& text, const MessageHeader& header, bool qwke, bool utf8);
  // The kludge lines of the message shown; views into its text as given,
  // kept here.
  const KludgeBlock& Kludges() const { return kludges_; }
  // The character set the message shown is written in.
  const MessageCharset& Charset() const { return charset_; }

  // The kludge lines the area does not show (decoded as the text is), for a
  // copy that asks for them; empty while they are shown.
  QString HiddenKludgeText() const;

  void ToggleKludgeLines();
  void ToggleRawText();
  // Draws the message again, as for new colours.
  void Redraw();
  bool ShowsKludgeLines() const { return withKludges_; }
  // Ctrl+T is on: coloured messages show their raw text.
  bool ShowsRawText() const { return raw_; }
  // The message is drawn from its ANSI sequences or attribute codes (not
  // the raw text).
  bool ShowsRendered() const { return (ansi_ || codes_) && !raw_; }

 private:
  void Refill();
  void DrawCodes();
  // Plain text: quoted lines ("JS> ") in the quote colour.
  void MarkQuotedLines();
  QString Decoded(std::string_view bytes) const;

  QPlainTextEdit* area_;
  std::string text_;
  KludgeBlock kludges_;  // of text_
  MessageCharset charset_;
  // The text in UTF-8 where iconv converted it from its set, and its
  // kludge lines; else text_ and kludges_ again.
  std::string shownText_;
  KludgeBlock shown_;
  std::string_view whole_;  // the text shown_ was split from
  bool utf8_ = false;       // shownText_ is UTF-8
  bool ansi_ = false;       // the text below the kludge lines holds ANSI sequences
  bool codes_ = false;      // ... or Ctrl-A attribute codes, and no ANSI sequence
  bool withKludges_ = false;
  bool raw_ = false;
};

}  // namespace tavro
