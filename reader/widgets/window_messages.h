// How the reader's windows talk to each other.
//
// Every message is a struct of its own, named for what it says, with named,
// typed and owned fields (a std::string, a reference to a record, a value).
// A window that takes a message derives from Receives<TheMessage> and
// implements `void On(TheMessage& message)`; a message that answers carries
// its answer in a field the handler fills. So the message type's name finds
// the struct, every sender (which builds it) and every handler (which takes
// it), and adding a message is a struct plus the handlers of its receivers.
//
//   struct UnpackEnded { std::string bbsId; };
//
//   class BbsList : public QWidget, public Receives<UnpackEnded> {
//     void On(UnpackEnded& message) override;
//   };
//
//   Post(bbsList, UnpackEnded{id});  // after the current handler, in order
//   Send(bbsList, request);          // now; the answer is in `request`
//
// A posted message is queued behind what is already queued on the
// receiver's thread (the same queue as every other posted event), and a
// receiver destroyed before then does not get it. MainWindow::Broadcast
// and PostBroadcast offer it to the window of every sub-window of the
// client: those that take its type get it.
//
// Send and Post name their receiver, so one that does not take the type
// is a wiring fault: builds with assertions (the debug and sanitizer
// builds the tests run in) stop there, naming the message and the
// receiver. No receiver, and a receiver whose gate is shut, are no fault.
// Workers on other threads only post, and only while they know the
// receiver lives (see PostWhileAlive for one they cannot know about).
//
// The message types live beside the lowest subsystem that both their
// senders and their receivers may include.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tavro {

template <typename Message>
class Receives {
 public:
  virtual void On(Message& message) = 0;

 protected:
  ~Receives() = default;
};

// A window that has closed while its frame goes only later takes no more
// messages: it says so here, and Send and Post pass it by.
class MessageGate {
 public:
  virtual bool TakesMessages() const = 0;

 protected:
  ~MessageGate() = default;
};

namespace message_delivery {

inline void ReportMisdirected([[maybe_unused]] const std::type_info& message,
                              [[maybe_unused]] const QObject& receiver) {
#ifndef NDEBUG
  qFatal("wiring fault: message %s sent to %s \"%s\", which does not take it", message.name(),
         receiver.metaObject()->className(), qPrintable(receiver.objectName()));
#endif
}

template <typename Type>
bool Deliver(QObject* receiver, Type& message, bool named) {
  static_assert(!std::is_const_v<Type>, "a message is sent as a value its handler may fill");
  if (!receiver) return false;
  if (const auto* gate = dynamic_cast<const MessageGate*>(receiver);
      gate && !gate->TakesMessages()) {
    return false;
  }
  auto* target = dynamic_cast<Receives<Type>*>(receiver);
  if (!target) {
    if (named) ReportMisdirected(typeid(Type), *receiver);
    return false;
  }
  target->On(message);
  return true;
}

template <typename Message>
void Queue(QObject* receiver, Message message, bool named) {
  if (!receiver) return;
  QMetaObject::invokeMethod(
      receiver,
      [receiver, message = std::move(message), named]() mutable {
        Deliver(receiver, message, named);
      },
      Qt::QueuedConnection);
}

}  // namespace message_delivery

// Delivers `message` at once to `receiver`; false when there is none or
// its gate is shut (and, without assertions, when it does not take the
// type).
template <typename Message>
bool Send(QObject* receiver, Message&& message) {
  return message_delivery::Deliver(receiver, message, true);
}

// Delivers `message` at once when `receiver` takes that type: for a
// message offered to windows that may not take it. False when not taken.
template <typename Message>
bool Offer(QObject* receiver, Message&& message) {
  return message_delivery::Deliver(receiver, message, false);
}

// Queues `message` for `receiver` on the receiver's thread.
template <typename Message>
void Post(QObject* receiver, Message message) {
  message_delivery::Queue(receiver, std::move(message), true);
}

// Queues `message` to be offered to `receiver`, as Offer does.
template <typename Message>
void PostOffer(QObject* receiver, Message message) {
  message_delivery::Queue(receiver, std::move(message), false);
}

// Posts `message` for a receiver that may be destroyed meanwhile on its own
// thread, as a worker thread holding a guard made there sees it: the guard
// is read only when the message is delivered, on the application's thread.
template <typename Receiver, typename Message>
void PostWhileAlive(const QPointer<Receiver>& receiver, Message message) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [receiver, message = std::move(message)]() mutable {
        if (receiver) Send(receiver.data(), message);
      },
      Qt::QueuedConnection);
}

}  // namespace tavro
