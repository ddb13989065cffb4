/*
 * Carries reader messages over Qt's event system, either delivered at once with a result or
 * queued.
 */
#include "reader/shell/windows/window_messages.h"

#include <QCoreApplication>

namespace tavro {

QEvent::Type ReaderMessage::Type() {
  // Registered once, so senders and receivers compare the same number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

std::intptr_t SendReaderMessage(QObject* receiver, int message, std::uintptr_t first,
                                std::uintptr_t second) {
  if (!receiver) return 0;
  // sendEvent() leaves ownership here, so the receiver's result can be read afterwards.
  ReaderMessage event(message, first, second);
  QCoreApplication::sendEvent(receiver, &event);
  return event.result();
}

void PostReaderMessage(QObject* receiver, int message, std::uintptr_t first,
                       std::uintptr_t second) {
  if (!receiver) return;
  // The event queue deletes it after delivery.
  QCoreApplication::postEvent(receiver, new ReaderMessage(message, first, second));
}

std::uintptr_t HeapText(const std::string& text) {
  return MessageParameter(new std::string(text));
}

// Call once per HeapText(), since the result deletes the string.
std::unique_ptr<std::string> TakeText(std::uintptr_t parameter) {
  return std::unique_ptr<std::string>(MessagePointer<std::string>(parameter));
}

}  // namespace tavro
