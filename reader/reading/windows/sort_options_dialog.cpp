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
#include "reader/reading/sort_order.h"
#include "reader/reading/windows/reading_messages.h"
#include "reader/reading/windows/reading_window.h"
#include "reader/reading/windows/shown_view.h"
#include "reader/resources/help_table.h"
#include "reader/settings/settings_io.h"
#include "reader/shell/windows/help_window.h"
#include "reader/shell/windows/main_window.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

const char* const kGroupTitles[] = {"Primary Sort", "Secondary Sort", "Tertiary Sort"};
const char* const kLevelNames[] = {"primary", "secondary", "tertiary"};
const char* const kKeyLabels[] = {"Message Number", "Date",    "Time",  "Sender",
                                  "Receiver",       "Subject", "Thread"};
const char* const kKeyNames[] = {"Number",   "Date",    "Time",  "Sender",
                                 "Receiver", "Subject", "Thread"};

// "primaryDateButton", "tertiaryDescendingBox": the level's name and `rest`.
QString LevelName(int level, const QString& rest) {
  return QString::fromLatin1(kLevelNames[level]) + rest;
}
}  // namespace

SortOptionsDialog::SortOptionsDialog(QWidget* owner, ReadingState* state)
    : QDialog(owner), state_(state) {
  setObjectName(QStringLiteral("sortOptionsDialog"));
  setFont(FontFromNameSize("10.Helv").value_or(font()));
  const SortOrder& sort = state_ ? state_->sort : Options().defaultSort;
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
    group->setObjectName(LevelName(level, QStringLiteral("SortGroup")));
    groups_[level] = group;
    keys_[level] = new QButtonGroup(this);
    auto* buttons = new QVBoxLayout(group);
    // The thread order is made whole, not of levels: the primary one only.
    const int lastKey = level == 0 ? kSortThread : kSortSubject;
    for (int key = kSortNumber; key <= lastKey; ++key) {
      auto* button = new QRadioButton(QString::fromLatin1(kKeyLabels[key - 1]), group);
      button->setObjectName(
          LevelName(level, QString::fromLatin1(kKeyNames[key - 1]) + QStringLiteral("Button")));
      keys_[level]->addButton(button, key);
      buttons->addWidget(button);
      button->setChecked(sort.key[level] == key);
    }
    column->addWidget(group);
    auto* frame = new QFrame(this);
    frame->setObjectName(LevelName(level, QStringLiteral("DescendingArea")));
    auto* frameLayout = new QHBoxLayout(frame);
    descending_[level] = new QCheckBox(QStringLiteral("Descending"), frame);
    descending_[level]->setObjectName(LevelName(level, QStringLiteral("DescendingBox")));
    descending_[level]->setChecked(sort.descending[level]);
    frameLayout->addWidget(descending_[level]);
    column->addWidget(frame);
    levels->addLayout(column);
  }
  layout->addLayout(levels);

  QHBoxLayout* row = MakeButtonRow(this, {{&okButton_, "okButton", "OK"},
                                          {&cancelButton_, "cancelButton", "Cancel"},
                                          {&helpButton_, "helpButton", "Help"},
                                          {&applyButton_, "applyButton", "Apply"}});
  row->addStretch(1);
  layout->addLayout(row);
  okButton_->setDefault(true);
  applyButton_->setVisible(state_ == nullptr);
  connect(okButton_, &QPushButton::clicked, this, [this] { Accept(false); });
  connect(applyButton_, &QPushButton::clicked, this, [this] { Accept(true); });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kSortingHelpPanel); });
  KeyButton(0, 1)->setFocus();
}

QAbstractButton* SortOptionsDialog::KeyButton(int level, int key) const {
  return keys_[level]->button(key);
}

void SortOptionsDialog::Accept(bool apply) {
  SortOrder& sort = state_ ? state_->sort : Options().defaultSort;
  if (!state_) Options().optionsChanged = true;
  for (int level = 0; level < 3; ++level) {
    // A level without a checked button keeps its key.
    if (const int key = keys_[level]->checkedId(); key > 0) {
      sort.key[level] = static_cast<SortKey>(key);
    }
    sort.descending[level] = descending_[level]->isChecked();
  }
  if (state_) SaveSortInfo(state_->control.bbsId, state_->selector, sort);
  if (apply) {
    if (auto* main = MainWindow::Instance()) main->PostBroadcast(DefaultSortChanged{});
  }
  done(1);
}

void SortOptionsDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  for (int level = 0; level < 3; ++level) {
    const QRect around =
        groups_[level]->geometry().united(descending_[level]->parentWidget()->geometry());
    DrawFrame(painter, around.adjusted(-3, -3, 3, 3), Qt::white, Qt::darkGray);
  }
}

void RunDefaultSortDialog(QWidget* mainWindow) {
  SortOptionsDialog dialog(mainWindow, nullptr);
  dialog.exec();
}

}  // namespace tavro
