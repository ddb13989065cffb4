// What a window showing the list of replies (a reading window, the
// one-window layout) does with the stored reply it shows: addressing it
// again, taking its text back into the editor, and deleting it.
#pragma once

class QWidget;

namespace tavro {

struct ReadingState;

// The envelope's ReEdit use on the reply `window` shows of the replies view
// `state`; `window` hears of the change (StoredRepliesChanged). OK rewrites the
// reply's header in the reply file (a QWKE reply whose long fields changed
// is stored again with its new lines, at the end of the replies); "~Edit"
// starts an editor on its text, and the stored reply stays until the new
// text is stored in its place. True when the reply was changed or went to
// an editor.
bool ReEditStoredReply(QWidget& window, ReadingState& state);

// Deletes the reply `window` shows from the reply file (asking first when
// `ask`), then shows the one at the same place, the last one when it was
// the last; a reading window closes when none is left, the layout shows the
// empty view. The BBS list, its
// conference lists and the package dialog hear of it. False when nothing
// was deleted (the user said no, or the deletion failed, which it says).
bool DiscardStoredReply(QWidget& window, ReadingState& state, bool ask);

}  // namespace tavro
