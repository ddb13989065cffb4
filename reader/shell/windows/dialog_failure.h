// The report of a window that could not be made, after which the reader
// shuts down in order.
#pragma once

class QString;
class QWidget;

namespace tavro {

// Reports that the window `name` could not be created, then offers to save
// changed options. The caller gives up the window; the reader then ends
// (ReportDialogFailure quits the event loop, as its message announces).
// `window` is the window that wanted it; its window owns the boxes.
void ReportDialogFailure(const QString& name, QWidget* window);

}  // namespace tavro
