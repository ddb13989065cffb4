#include "reader/widgets/look_changes.h"

#include <QMetaObject>
#include <QWidget>
#include <utility>

#include "reader/widgets/colors.h"
#include "reader/widgets/fonts.h"

namespace tavro {

LookChanges& LookChanges::Instance() {
  static LookChanges changes;
  return changes;
}

void LookChanges::PostColorsChanged() {
  QMetaObject::invokeMethod(this, &LookChanges::ColorsChanged, Qt::QueuedConnection);
}

void LookChanges::PostFontsChanged() {
  QMetaObject::invokeMethod(this, &LookChanges::FontsChanged, Qt::QueuedConnection);
}

void FollowLook(QObject* window, std::function<void()> colors, std::function<void()> fonts) {
  LookChanges& changes = LookChanges::Instance();
  QObject::connect(&changes, &LookChanges::ColorsChanged, window, std::move(colors));
  QObject::connect(&changes, &LookChanges::FontsChanged, window, std::move(fonts));
}

void FollowListLook(QWidget* list) {
  FollowLook(
      list, [list] { ApplyListColors(list); }, [list] { ApplyListFont(list); });
}

}  // namespace tavro
