#include "reader/packing/windows/replies_dialog.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "reader/packing/reply_lists.h"
#include "reader/packing/windows/wait_pointer.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/look_changes.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {
namespace {

void ShowLines(QWidget* owner, const QString& title, const std::vector<std::string>& lines) {
  RepliesDialog dialog(owner, title, lines);
  dialog.exec();
}

}  // namespace

RepliesDialog::RepliesDialog(QWidget* owner, const QString& title,
                             const std::vector<std::string>& lines)
    : QDialog(owner), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("repliesDialog"));
  setWindowTitle(title);
  list_->setObjectName(QStringLiteral("repliesList"));
  list_->setUniformItemSizes(true);
  QStringList texts;
  texts.reserve(static_cast<int>(lines.size()));
  for (const std::string& line : lines) texts << Cp437Display(line);
  list_->addItems(texts);

  QPushButton* okButton = nullptr;
  QHBoxLayout* buttons = MakeButtonRow(this, {{&okButton, "okButton", "OK"}});
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* framed = new QVBoxLayout;
  framed->setContentsMargins(8, 8, 8, 8);
  framed->addWidget(list_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(framed, 1);
  layout->addLayout(buttons);
  resize(620, 300);
  ApplyListColors(list_);
  ApplyColumnListFont(list_);
  FollowLook(
      list_, [this] { ApplyListColors(list_); }, [this] { ApplyColumnListFont(list_); });
}

void RepliesDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawFrame(painter, list_->geometry().adjusted(-6, -6, 6, 6), Qt::white, Qt::darkGray);
}

// The lines are read with the wait pointer up: a summary of thousands of
// replies takes a moment.
void ShowPendingReplies(QWidget* owner, const std::string& directory, const std::string& bbsId) {
  std::vector<std::string> lines;
  {
    const WaitPointer wait;
    lines = PendingReplyLines(directory, bbsId);
  }
  ShowLines(owner, QStringLiteral("Pending Replies: ") + Cp437Display(bbsId), lines);
}

void ShowPacketReplies(QWidget* owner, const std::string& packetPath, const std::string& bbsId) {
  std::optional<std::vector<std::string>> lines;
  {
    const WaitPointer wait;
    lines = PacketReplyLines(packetPath);
  }
  ShowLines(owner, QStringLiteral("Existing Replies: ") + Cp437Display(bbsId),
            lines.value_or(std::vector<std::string>{
                "This REP packet was not created by TAVRO, cannot list contents."}));
}

}  // namespace tavro
