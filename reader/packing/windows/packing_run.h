// Packing one BBS from the windows: the archiver runs on the packing
// thread while a modal note says so, and the user is told how it went.
#pragma once

#include "reader/packing/pack_replies.h"

class QWidget;

namespace tavro {

// Packs as `request` says and returns when the packing thread has
// reported. Meanwhile the note "Packing <id>..." stands over `owner`, with
// no way to cancel it, and the wait pointer over every window; the windows
// go on painting and taking the messages posted to them.
PackOutcome PackWithNote(QWidget* owner, const PackRequest& request);

// The completion notice, or the warning the outcome calls for.
void ReportPackOutcome(QWidget* owner, const PackOutcome& outcome);

}  // namespace tavro
