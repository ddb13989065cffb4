/*
 * Builds a search query from a text line and a menu of checkable choices, and lists the hits under
 * it while the search runs. Return leads to Find, which hands the query to the StreamedSearch; its
 * Found and Finished signals then keep the note up to date, and activating a row opens that hit.
 * The choices are read only when Find runs, so changing one does not touch a search already
 * started. The note's text also decides whether the note shows, so it is set before ShowResults is
 * called.
 */
#include "reader/workspace/windows/search_field.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "reader/search/windows/search_results_model.h"
#include "reader/search/windows/streamed_search.h"
#include "reader/workspace/windows/folder_tree_model.h"

namespace tavro {
namespace {

const char* const kPlaceholderText = "Find in all BBSes";
const char* const kChoicesText = "Search in";
const char* const kSearchingFormat = "Searching... %1";
const char* const kStoppedFormat = "Stopped: %1";
const char* const kHitLimitFormat = "%1 (the first %2; narrow the search to see the rest)";

}  // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("searchField"));
  search_ = new StreamedSearch(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("findText"));
  text_->setPlaceholderText(QString::fromLatin1(kPlaceholderText));
  text_->setAccessibleName(QString::fromLatin1(kPlaceholderText));
  text_->setClearButtonEnabled(true);
  // Lets eventFilter see Esc before the line edit does.
  text_->installEventFilter(this);
  row->addWidget(text_, 1);
  choices_ = new QToolButton(this);
  choices_->setObjectName(QStringLiteral("findChoices"));
  choices_->setText(QString::fromLatin1(kChoicesText));
  choices_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(choices_);
  const auto choice = [menu](const char* name, const char* text, bool checked) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
  };
  from_ = choice("findFrom", "From", true);
  to_ = choice("findTo", "To", true);
  subject_ = choice("findSubject", "Subject", true);
  body_ = choice("findBody", "Text", true);
  menu->addSeparator();
  regular_ = choice("findRegularExpression", "Regular expression", false);
  // One of each group is chosen.
  const auto group = [menu](std::initializer_list<QAction*> actions) {
    // The actions are in the menu already, so this separator lands below the group.
    menu->addSeparator();
    auto* exclusive = new QActionGroup(menu);
    for (QAction* action : actions) exclusive->addAction(action);
  };
  // Kept in no member: the group is exclusive, so this choice holds when neither thisBbs_ nor
  // thisConference_ is checked. newestFirst is likewise the case where byBbs_ is unchecked.
  QAction* everyBbs = choice("findEveryBbs", "Every BBS", true);
  thisBbs_ = choice("findThisBbs", "This BBS", false);
  thisConference_ = choice("findThisConference", "This conference", false);
  group({everyBbs, thisBbs_, thisConference_});
  QAction* newestFirst = choice("findNewestFirst", "Newest first", true);
  byBbs_ = choice("findByBbs", "By BBS", false);
  group({newestFirst, byBbs_});
  choices_->setMenu(menu);
  row->addWidget(choices_);
  layout->addLayout(row);

  results_ = new QTreeView(this);
  results_->setObjectName(QStringLiteral("findResults"));
  results_->setAccessibleName(QStringLiteral("Results"));
  search_->ListIn(*results_);
  layout->addWidget(results_, 1);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("findNote"));
  note_->setWordWrap(true);
  layout->addWidget(note_);
  // Comes after the children and the layout are built, since it uses results_, note_ and the size
  // hint. The note is still empty, so both start hidden.
  ShowResults(false);

  connect(text_, &QLineEdit::returnPressed, this, &SearchField::Find);
  connect(search_, &StreamedSearch::Found, this, [this] {
    note_->setText(QString::fromLatin1(kSearchingFormat).arg(search_->CountText()));
  });
  connect(search_, &StreamedSearch::Finished, this, &SearchField::Finished);
  connect(results_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { OpenResult(index.row()); });
}

void SearchField::Focus() {
  text_->setFocus();
  text_->selectAll();
}

// The note stays visible without results as long as it has text: a query that Start refuses leaves
// its reason on show. The size hint is read after the visibility changes, because hidden widgets
// take no room in the layout.
void SearchField::ShowResults(bool shown) {
  results_->setVisible(shown);
  note_->setVisible(shown || !note_->text().isEmpty());
  // Without results the field takes no more room from the tree than it needs.
  setMaximumHeight(shown ? QWIDGETSIZE_MAX : sizeHint().height());
}

bool SearchField::Find() {
  SearchQuery query;
  // The loop below only adds bits, so it has to start from none. With From and Subject checked,
  // the result is kFrom | kSubject.
  query.fields = 0;
  const std::pair<const QAction*, std::uint32_t> fields[] = {{from_, search_field::kFrom},
                                                             {to_, search_field::kTo},
                                                             {subject_, search_field::kSubject},
                                                             {body_, search_field::kText}};
  for (const auto& [action, field] : fields) {
    if (action->isChecked()) query.fields |= field;
  }
  query.regularExpression = regular_->isChecked();
  query.text = text_->text().toStdString();
  query.scope = Scope();
  query.order = byBbs_->isChecked() ? SearchOrder::kByBbs : SearchOrder::kNewestFirst;
  // A returned problem means there is no search to show: its text becomes the note, and any
  // results listed earlier are hidden.
  if (const std::optional<QString> problem = search_->Start(query)) {
    note_->setText(*problem);
    ShowResults(false);
    return false;
  }
  note_->setText(QString::fromLatin1(kSearchingFormat).arg(search_->CountText()));
  ShowResults(true);
  return true;
}

SearchScope SearchField::Scope() const {
  SearchScope scope;
  const auto* folders = tree_ ? qobject_cast<const FolderTreeModel*>(tree_->model()) : nullptr;
  // The default scope stands for every BBS. It is also the answer before FollowTree has supplied a
  // tree, or when the tree's model is of another type.
  if (!folders || !(thisBbs_->isChecked() || thisConference_->isChecked())) return scope;
  const QModelIndex current = tree_->currentIndex();
  if (const BbsEntry* bbs = folders->BbsAt(current)) scope.bbsDirectory = bbs->directory;
  // The personal, replies and bookmarks views are no conference: their BBS.
  const std::optional<ConferenceSelector> selector = folders->SelectorAt(current);
  // With "This conference", selector 12 gives conference 12. A negative selector leaves the
  // conference unset, so only the directory set above narrows the search.
  if (thisConference_->isChecked() && selector && *selector >= 0) {
    scope.conference = static_cast<std::uint16_t>(*selector);
  }
  return scope;
}

void SearchField::Finished(SearchEnd end) {
  const QString found = search_->CountText();
  switch (end) {
    case SearchEnd::kComplete:
      note_->setText(found);
      break;
    case SearchEnd::kCancelled:
      note_->setText(QString::fromLatin1(kStoppedFormat).arg(found));
      break;
    case SearchEnd::kHitLimit:
      // The first arg fills %1 with the count, which leaves %2 for the limit.
      note_->setText(QString::fromLatin1(kHitLimitFormat).arg(found).arg(kMaxSearchHits));
      break;
  }
}

bool SearchField::OpenResult(int row) {
  const SearchHit* hit = search_->Model()->Hit(row);
  // A row without a hit gives false before anything is opened.
  return hit && OpenSearchHit(this, *hit);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // The first Esc during a search only cancels it and keeps the text and the hits found so far;
    // the next one, with nothing running, clears the field.
    if (search_->Running()) {
      search_->Cancel();
    } else {
      text_->clear();
      // Must come before ShowResults, which would keep a note that still has text visible.
      note_->clear();
      ShowResults(false);
    }
    // Esc is consumed even when the field is already empty, so the line edit never handles it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavro
