// The wait pointer over every window of the reader while the packing
// windows read or run something that takes a moment.
#pragma once

#include <QApplication>

namespace tavro {

class WaitPointer {
 public:
  WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitPointer() { QApplication::restoreOverrideCursor(); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
};

}  // namespace tavro
