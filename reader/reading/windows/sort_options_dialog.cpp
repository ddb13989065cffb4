#include "reader/reading/windows/sort_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reader/reading/reading_state.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/sort_order.h"
#include "reader/settings/profile_operations.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/control_ids.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/raised_frame.h"
#include "reader/shell/windows/window_messages.h"

namespace tavro {
namespace {

const char* const kGroupTitles[] = {"Primary Sort", "Secondary Sort", "Tertiary Sort"};
const char* const kKeyLabels[] = {"Message Number", "Date", "Time", "Sender", "Receiver",
                                  "Subject"};
}  // namespace

SortOptionsDialog::SortOptionsDialog(QWidget* owner, ReadingState* state)
    : QDialog(owner), state_(state) {
  SetControlId(this, kDialogId);
  SetHelpWindowId(this, kDialogId);
  setFont(FontFromNameSize("10.Helv").value_or(font()));
  const SortSettings& sort = state_ ? state_->sort : Options().defaultSort;
  if (state_) {
    setWindowTitle(ViewTitle(*state_) + QStringLiteral(" Sorting Options"));
  } else {
    setWindowTitle(QStringLiteral("Tavro Default Sort Options"));
  }

  auto* layout = new QVBoxLayout(this);
  auto* levels = new QHBoxLayout;
  for (int level = 0; level < 3; ++level) {
    auto* column = new QVBoxLayout;
    auto* group = new QGroupBox(QString::fromLatin1(kGroupTitles[level]), this);
    SetControlId(group, kPrimaryGroupId + 10 * level);
    groups_[level] = group;
    keys_[level] = new QButtonGroup(this);
    auto* buttons = new QVBoxLayout(group);
    for (int key = 1; key <= 6; ++key) {
      auto* button = new QRadioButton(QString::fromLatin1(kKeyLabels[key - 1]), group);
      SetControlId(button, 7500 + 10 * level + key);
      keys_[level]->addButton(button, key);
      buttons->addWidget(button);
      button->setChecked(sort[kPrimaryKey + level] == key);
    }
    column->addWidget(group);
    auto* frame = new QFrame(this);
    SetControlId(frame, 7509 + 10 * level);
    auto* frameLayout = new QHBoxLayout(frame);
    descending_[level] = new QCheckBox(QStringLiteral("Descending"), frame);
    SetControlId(descending_[level], 7507 + 10 * level);
    descending_[level]->setChecked(sort[kPrimaryDescending + level] != 0);
    frameLayout->addWidget(descending_[level]);
    column->addWidget(frame);
    levels->addLayout(column);
  }
  layout->addLayout(levels);

  auto* row = new QHBoxLayout;
  const struct {
    int id;
    const char* text;
  } kPushButtons[] = {{kOkId, "OK"}, {kCancelId, "Cancel"}, {kHelpId, "Help"}, {kApplyId, "Apply"}};
  for (const auto& entry : kPushButtons) {
    auto* button = new QPushButton(QString::fromLatin1(entry.text), this);
    SetControlId(button, entry.id);
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row);
  Button(kOkId)->setDefault(true);
  Button(kApplyId)->setVisible(state_ == nullptr);
  connect(Button(kOkId), &QPushButton::clicked, this, [this] { Accept(false); });
  connect(Button(kApplyId), &QPushButton::clicked, this, [this] { Accept(true); });
  connect(Button(kCancelId), &QPushButton::clicked, this, &QDialog::reject);
  connect(Button(kHelpId), &QPushButton::clicked, this, [] { ShowHelpPanel(kHelpPanel); });
  KeyButton(0, 1)->setFocus();
}

QAbstractButton* SortOptionsDialog::KeyButton(int level, int key) const {
  return keys_[level]->button(key);
}

QPushButton* SortOptionsDialog::Button(int id) const {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    if (ControlId(button) == id) return button;
  }
  return nullptr;
}

void SortOptionsDialog::Accept(bool apply) {
  SortSettings& sort = state_ ? state_->sort : Options().defaultSort;
  if (!state_) Options().optionsChanged = true;
  for (int level = 0; level < 3; ++level) {
    // A level without a checked button keeps its key.
    if (const int key = keys_[level]->checkedId(); key > 0) {
      sort[kPrimaryKey + level] = static_cast<std::uint16_t>(key);
    }
    sort[kPrimaryDescending + level] = descending_[level]->isChecked() ? 1 : 0;
  }
  if (state_) SaveSortInfo(state_->control.bbsId, state_->selector, sort);
  if (apply) {
    if (auto* main = MainWindow::Instance()) {
      main->BroadcastToFrameChildren(kDefaultSortChanged, 0, 0, true);
    }
  }
  done(1);
}

void SortOptionsDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  for (int level = 0; level < 3; ++level) {
    const QRect around = groups_[level]->geometry().united(
        descending_[level]->parentWidget()->geometry());
    DrawFrame(painter, around.adjusted(-3, -3, 3, 3), Qt::white, Qt::darkGray);
  }
}

void RunDefaultSortDialog(QWidget* mainWindow) {
  SortOptionsDialog dialog(mainWindow, nullptr);
  dialog.exec();
}

}  // namespace tavro
