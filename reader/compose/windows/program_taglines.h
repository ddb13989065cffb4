// The reader's one tagline list: the envelopes propose from it, a swipe in
// the copy dialog adds to it.
#pragma once

namespace tavro {

class TaglineList;

// The list of TagLines.txt in the current directory (the reader's home);
// the first call starts its load, with the string table's sample tagline
// for a missing file.
TaglineList& ProgramTaglines();

}  // namespace tavro
