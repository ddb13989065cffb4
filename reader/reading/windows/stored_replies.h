// What the reading window does with its list of replies: deleting the
// stored reply it shows.
#pragma once

namespace tavro {

class ReadingWindow;

// Deletes the reply `window` shows from the reply file (asking first when
// `ask`), then shows the one at the same place, the last one when it was
// the last; closes the window when none is left. The BBS list, its
// conference lists and the package dialog hear of it. False when nothing
// was deleted (the user said no, or the deletion failed, which it says).
bool DiscardStoredReply(ReadingWindow& window, bool ask);

}  // namespace tavro
