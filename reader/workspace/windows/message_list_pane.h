// The one-window layout's message list with its filter field above it: the
// list of the view shown (threads that fold, unread rows bold, a click on a
// column title to sort) and the field that narrows it.
#pragma once

#include <QWidget>
#include <cstdint>

#include "reader/reading/reading_state.h"

class QTreeView;

namespace tavro {

class FilterField;
class MessageListModel;

class MessageListPane : public QWidget {
  Q_OBJECT

 public:
  explicit MessageListPane(QWidget* parent);

  QTreeView* List() const { return list_; }
  FilterField* Filter() const { return filter_; }

  // Lists `model`'s rows of `state`'s view; none for null. The model must
  // stay until the next call.
  void Show(MessageListModel* model, ReadingState* state);
  // The message's row becomes the current one, without telling of a choice.
  void SelectMessage(std::uint16_t messageIndex);

 signals:
  // The user chose the message's row.
  void MessageChosen(std::uint16_t messageIndex);
  void ColumnClicked(int column);
  // The filter changed what the list holds; the row of the message shown
  // stays current.
  void Filtered();

 private:
  void ListFiltered();

  FilterField* filter_ = nullptr;
  QTreeView* list_ = nullptr;
  MessageListModel* model_ = nullptr;
  ReadingState* state_ = nullptr;
  bool selecting_ = false;
};

}  // namespace tavro
