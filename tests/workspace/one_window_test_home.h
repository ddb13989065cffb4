// What the one-window layout's tests share: a small BBS "DEMO" to read
// (conference 0 "Main Board" with one message, conference 7 "Modems" with
// three) and the reader started on it in the layout.
#pragma once

#include <QSize>
#include <QVariant>
#include <cstdint>

#include "reader/browse/bbs_entry.h"
#include "tests/support/browse_home.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {

class FolderTreeModel;
class OneWindowView;

testsupport::MessageSpec DemoMessage(const char* subject, const char* text,
                                     std::uint16_t conference);
testsupport::PacketBuilder DemoBbs();
// DemoBbs whose conference 7 also holds "Re: First modem", answering
// "First modem".
testsupport::PacketBuilder DemoWithAnswer();

// The unread and total figures of the tree's row of the DEMO view.
QVariant UnreadOf(const FolderTreeModel* model, ConferenceSelector selector);
int TotalOf(const FolderTreeModel* model, ConferenceSelector selector);

// Makes the editor setting an editor that writes "Edited text" into the
// file it is given and ends; false when the script could not be written.
[[nodiscard]] bool UseEditingScript(const testsupport::TempDir& temp);

// The reader started on `packet`'s BBS, shown at `size`, in the one-window
// layout; null when the BBS could not be written.
OneWindowView* StartInOneWindow(BrowseReader& reader, const testsupport::PacketBuilder& packet,
                                QSize size = QSize(1000, 700));

}  // namespace tavro
