// The "Replies" dialog: what a BBS has stored for packing, or what an
// existing REP packet holds by its reply summary.
#pragma once

#include <QDialog>
#include <string>
#include <vector>


class QListWidget;

namespace tavro {

class RepliesDialog : public QDialog {
 public:
  // `lines` are CP437 text, shown decoded.
  RepliesDialog(QWidget* owner, const QString& title, const std::vector<std::string>& lines);

  QListWidget* List() const { return list_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QListWidget* list_;
};

// "Pending Replies: <id>": the replies stored in the BBS directory.
void ShowPendingReplies(QWidget* owner, const std::string& directory, const std::string& bbsId);
// "Existing Replies: <id>": the replies the packet's summary names, or the
// line that says it has none.
void ShowPacketReplies(QWidget* owner, const std::string& packetPath, const std::string& bbsId);

}  // namespace tavro
