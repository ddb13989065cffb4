// What the reading window does with its list of replies: addressing the
// stored reply it shows again, taking its text back into the editor, and
// deleting it.
#pragma once

namespace tavro {

class ReadingWindow;

// The envelope's ReEdit use on the reply `window` shows. OK rewrites the
// reply's header in the reply file (a QWKE reply whose long fields changed
// is stored again with its new lines, at the end of the replies); "~Edit"
// starts an editor on its text, and the stored reply stays until the new
// text is stored in its place. True when the reply was changed or went to
// an editor.
bool ReEditStoredReply(ReadingWindow& window);

// Deletes the reply `window` shows from the reply file (asking first when
// `ask`), then shows the one at the same place, the last one when it was
// the last; closes the window when none is left. The BBS list, its
// conference lists and the package dialog hear of it. False when nothing
// was deleted (the user said no, or the deletion failed, which it says).
bool DiscardStoredReply(ReadingWindow& window, bool ask);

}  // namespace tavro
