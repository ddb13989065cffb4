// The options changed how windows look: every window of the reader, its
// dialogs too, applies the colours or the fonts again. One object tells
// them; a window subscribes once, for as long as it lives.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tavro {

class LookChanges : public QObject {
  Q_OBJECT

 public:
  static LookChanges& Instance();

  // Tells every subscriber after the current handler returns, as a posted
  // message would: the dialog that changed the options has closed then.
  void PostColorsChanged();
  void PostFontsChanged();

 signals:
  void ColorsChanged();
  void FontsChanged();
};

// Runs `colors` or `fonts` after each change, while `window` lives.
void FollowLook(QObject* window, std::function<void()> colors, std::function<void()> fonts);
// The list's colours and font follow the options' list colours and font.
void FollowListLook(QWidget* list);

}  // namespace tavro
