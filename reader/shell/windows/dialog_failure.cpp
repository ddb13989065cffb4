/*
 * Shows the failure box, offers to save options and then has the main window close itself from the
 * event loop. The offer must come before ShutDownAfterFailure, which marks it as made so that the
 * close does not ask again.
 */
#include "reader/shell/windows/dialog_failure.h"

#include <QString>
#include <QWidget>

#include "reader/shell/windows/main_window.h"
#include "reader/shell/windows/options_saving.h"
#include "reader/widgets/message_box.h"

namespace tavro {

void ReportDialogFailure(const QString& name, QWidget* window) {
  // A null `window` leaves both boxes without an owner.
  QWidget* owner = window ? window->window() : nullptr;
  // Qt reports no error number for a window that could not be made.
  const QString text = QString::asprintf(
      "Could not load %s Dialog.  Error ID: WM-%d.  The window could not be created.  Tavro "
      "will do an orderly shutdown when you press Enter.",
      name.toLatin1().constData(), 0);
  ShowMessageBox(owner, Alarm::Note, QMessageBox::Warning, QStringLiteral("Tavro Error"), text);
  OfferToSaveOptions(owner);
  if (MainWindow* main = MainWindow::Instance()) main->ShutDownAfterFailure();
}

}  // namespace tavro
