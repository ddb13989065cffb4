// The commands of the Options menu and "~Product information": each opens
// its dialog, and after OK the main window makes the change felt (the
// colour and font broadcasts, its copy of the editor setting, the
// archivers that can be used now).
#pragma once

namespace tavro {

class MainWindow;

void WireOptionsDialogs(MainWindow& main);

}  // namespace tavro
