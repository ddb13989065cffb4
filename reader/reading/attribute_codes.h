// Ctrl-A attribute codes: the colour codes that the BBS package writing
// HEADERS.DAT keeps in a message text when the caller's packet setting
// leaves them in. A code is two bytes, 0x01 and one character that says
// what to do (letters in either case):
//
//   K R G Y B M C W  foreground black, red, green, brown, blue, magenta,
//                    cyan, light grey (bright with H: yellow, white, ...)
//   0 1 2 3 4 5 6 7  background in the same order
//   H  high intensity      I  blink       E  bright background
//   N  normal (light grey on black)
//   -  normal, but only when high intensity, blink or a background is on
//   _  normal, but only when blink or a background is on
//   A  a Ctrl-A character of the text itself
//
// Every other code moves the cursor, clears the screen or line, pauses,
// waits, inserts the date or hides text from some callers: a terminal of
// the BBS's own, none of which a reading window has. Those are left out
// and do nothing. Attributes are those of the ANSI screen (ansi_screen.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// A piece of text in one attribute; a view into the text split.
struct AttributeRun {
  std::string_view text;
  unsigned char attribute = 0;
};

// Whether the text holds at least one code that sets an attribute (one of
// the colour, intensity, blink and normal codes above), and so should be
// shown in its colours.
bool HoldsAttributeCodes(std::string_view text);

// The text as runs of one attribute each, in text order, the codes left
// out; it starts light grey on black. A 0x01 that ends the text is text; a
// 0x01 before a line end is left out and the line end kept. Runs are never
// empty, and the runs of a text without 0x01 are that text.
std::vector<AttributeRun> SplitAttributeRuns(std::string_view text);

// The text without its codes: its runs one after the other.
std::string WithoutAttributeCodes(std::string_view text);

}  // namespace tavro
