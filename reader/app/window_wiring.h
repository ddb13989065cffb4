// Where the windows of the reader's subsystems join the main window: the BBS
// list it creates at start-up (MainWindow::SetBbsListFactory) and the
// dialogs behind its menu commands (MainWindow::SetCommandHandler). Each
// subsystem adds its own lines to WireReaderWindows; a command nobody wires
// stays disabled.
#pragma once

namespace tavro {

class MainWindow;

// Runs on the new main window before it initialises (see StartReader).
void WireReaderWindows(MainWindow& main);

// Once the start-up scan has identified the inbound packets: while the BBS
// list is empty and nothing is being unpacked, the main window offers to
// unpack them, the newest packet of each BBS.
void OfferWaitingPackets(MainWindow& main);

}  // namespace tavro
