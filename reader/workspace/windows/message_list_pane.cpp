#include "reader/workspace/windows/message_list_pane.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "reader/reading/sort_order.h"
#include "reader/reading/windows/message_list_model.h"
#include "reader/widgets/fonts.h"
#include "reader/workspace/windows/filter_field.h"

namespace tavro {
namespace {

// Unread messages in bold, in the list's own font, and a folded thread
// that holds some.
class UnreadBold : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (model && (model->IsUnread(index) || model->FoldedUnread(index) > 0)) {
      option->font.setBold(true);
    }
  }
};

}  // namespace

MessageListPane::MessageListPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("messageListPane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  filter_ = new FilterField(this, [this] { ListFiltered(); });
  layout->addWidget(filter_);
  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("workspaceMessageList"));
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setItemDelegate(new UnreadBold(list_));
  list_->header()->setSectionsClickable(true);
  // The short columns fit the rows in sight: measuring a thousand rows of
  // each on every new view or selection costs more than the view's load.
  list_->header()->setResizeContentsPrecision(0);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &MessageListPane::ColumnClicked);
  ApplyListFont(list_);
  layout->addWidget(list_, 1);
}

void MessageListPane::Show(MessageListModel* model, ReadingState* state) {
  filter_->SetView(state);
  model_ = model;
  state_ = state;
  list_->setModel(model);
  if (!model) return;
  ShowThreads(*list_, *model, true);
  // The short columns as wide as they need, the subject takes the rest.
  list_->header()->setStretchLastSection(true);
  for (int column = MessageListModel::kMarkColumn; column < MessageListModel::kSubjectColumn;
       ++column) {
    list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (selecting_ || !model_) return;
            if (const std::optional<std::uint16_t> message = model_->MessageAt(current)) {
              emit MessageChosen(*message);
            }
          });
}

void MessageListPane::SelectMessage(std::uint16_t messageIndex) {
  if (!model_) return;
  const QModelIndex row = model_->IndexOfMessage(messageIndex, MessageListModel::kSubjectColumn);
  if (!row.isValid()) return;
  selecting_ = true;
  list_->setCurrentIndex(row);
  selecting_ = false;
}

void MessageListPane::ListFiltered() {
  if (!model_ || !state_) return;
  model_->Rebuild();
  SelectMessage(OrderToIndex(*state_, state_->position));
  emit Filtered();
}

}  // namespace tavro
