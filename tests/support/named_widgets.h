// Window tests find controls by their objectNames, as the help table does.
#pragma once

#include <QObject>
#include <QPushButton>
#include <QString>

namespace tavro {

// The child of `window` named `name`, or null.
template <typename Widget>
Widget* Named(const QObject* window, const char* name) {
  return window->findChild<Widget*>(QString::fromLatin1(name));
}

inline QPushButton* NamedButton(const QObject* window, const char* name) {
  return Named<QPushButton>(window, name);
}

}  // namespace tavro
