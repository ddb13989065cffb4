#include "reader/search/windows/find_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>

#include "reader/browse/bbs_list_rows.h"
#include "reader/reading/message_display.h"
#include "reader/resources/help_table.h"
#include "reader/search/windows/found_line_delegate.h"
#include "reader/search/windows/search_results_model.h"
#include "reader/search/windows/streamed_search.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

constexpr const char* kTitle = "Find in all BBSes";


template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QCheckBox* FieldCheck(const char* text, const char* name, QWidget* parent) {
  auto* box = Named(new QCheckBox(QString::fromLatin1(text), parent), name);
  box->setChecked(true);
  return box;
}

}  // namespace

FindWindow::FindWindow(std::function<void(QWidget&)> closed, QWidget* parent)
    : QWidget(parent), closed_(std::move(closed)) {
  setObjectName(QStringLiteral("findWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  BuildControls();
  FillScopes();
}

FindWindow::~FindWindow() = default;

void FindWindow::BuildControls() {
  text_ = Named(new QLineEdit(this), "searchTextField");
  text_->setPlaceholderText(QStringLiteral("Words, \"a phrase\", or a regular expression"));
  text_->setAccessibleName(QStringLiteral("Search text"));
  findButton_ = Named(new QPushButton(QStringLiteral("&Find"), this), "findButton");
  findButton_->setDefault(true);
  cancelButton_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
  cancelButton_->setEnabled(false);
  helpButton_ = Named(new QPushButton(QStringLiteral("Help"), this), "helpButton");
  regular_ = Named(new QCheckBox(QStringLiteral("&Regular expression"), this),
                   "regularExpressionCheck");
  from_ = FieldCheck("F&rom", "fromCheck", this);
  to_ = FieldCheck("&To", "toCheck", this);
  subject_ = FieldCheck("&Subject", "subjectCheck", this);
  body_ = FieldCheck("T&ext", "textCheck", this);
  scope_ = Named(new QComboBox(this), "scopeBox");
  scope_->setAccessibleName(QStringLiteral("Search in"));
  conference_ = Named(new QComboBox(this), "conferenceBox");
  conference_->setAccessibleName(QStringLiteral("Conference"));
  order_ = Named(new QComboBox(this), "orderBox");
  order_->setAccessibleName(QStringLiteral("Order of the results"));
  order_->addItem(QStringLiteral("Newest first"));
  order_->addItem(QStringLiteral("By BBS"));

  search_ = new StreamedSearch(this);
  model_ = search_->Model();
  view_ = Named(new QTreeView(this), "resultsView");
  view_->setAccessibleName(QStringLiteral("Results"));
  search_->ListIn(*view_);
  count_ = Named(new QLabel(this), "countLabel");
  progress_ = Named(new QProgressBar(this), "searchProgress");
  progress_->setAccessibleName(QStringLiteral("Search progress"));
  progress_->setVisible(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Find:"), this));
  top->addWidget(text_, 1);
  top->addWidget(findButton_);
  top->addWidget(cancelButton_);
  top->addWidget(helpButton_);
  auto* fields = new QHBoxLayout;
  fields->addWidget(new QLabel(QStringLiteral("In:"), this));
  for (QWidget* w : {static_cast<QWidget*>(from_), static_cast<QWidget*>(to_),
                     static_cast<QWidget*>(subject_), static_cast<QWidget*>(body_)}) {
    fields->addWidget(w);
  }
  fields->addSpacing(16);
  fields->addWidget(regular_);
  fields->addStretch(1);
  auto* where = new QHBoxLayout;
  where->addWidget(new QLabel(QStringLiteral("Search:"), this));
  where->addWidget(scope_, 1);
  where->addWidget(conference_, 1);
  where->addWidget(new QLabel(QStringLiteral("Order:"), this));
  where->addWidget(order_);
  auto* status = new QHBoxLayout;
  status->addWidget(count_, 1);
  status->addWidget(progress_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(fields);
  layout->addLayout(where);
  layout->addWidget(view_, 1);
  layout->addLayout(status);

  connect(findButton_, &QPushButton::clicked, this, &FindWindow::Find);
  connect(text_, &QLineEdit::returnPressed, this, &FindWindow::Find);
  connect(cancelButton_, &QPushButton::clicked, this, &FindWindow::CancelSearch);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kFindHelpPanel); });
  connect(scope_, &QComboBox::currentIndexChanged, this, &FindWindow::FillConferences);
  connect(search_, &StreamedSearch::Found, this,
          [this] { count_->setText(search_->CountText()); });
  connect(search_, &StreamedSearch::Progressed, this, [this](int searched, int total) {
    progress_->setMaximum(total);
    progress_->setValue(searched);
  });
  connect(search_, &StreamedSearch::Finished, this, &FindWindow::Finished);
  connect(view_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { OpenResult(index.row()); });
  resize(960, 480);
}

void FindWindow::FillScopes() {
  const QString chosen = scope_->currentData().toString();
  scope_->blockSignals(true);
  scope_->clear();
  scope_->addItem(QStringLiteral("Every BBS"), QString());
  for (const auto& bbs : ScanBbsDirectories()) {
    scope_->addItem(Cp437Display(bbs->control.bbsId + " - " + bbs->control.bbsName),
                    QString::fromStdString(bbs->directory));
  }
  scope_->setCurrentIndex(std::max(0, scope_->findData(chosen)));
  scope_->blockSignals(false);
  FillConferences();
}

void FindWindow::FillConferences() {
  conference_->clear();
  conference_->addItem(QStringLiteral("All conferences"), -1);
  const std::string directory = scope_->currentData().toString().toStdString();
  conference_->setEnabled(!directory.empty());
  if (directory.empty()) return;
  if (const std::unique_ptr<BbsEntry> bbs = LoadBbsEntry(directory)) {
    for (const ConferenceEntry& c : bbs->control.conferences) {
      conference_->addItem(Cp437Display(ConferenceLabel(bbs->control, c.number)), c.number);
    }
  }
}

bool FindWindow::Find() {
  SearchQuery query;
  query.text = text_->text().toStdString();
  query.regularExpression = regular_->isChecked();
  query.fields = (from_->isChecked() ? search_field::kFrom : 0) |
                 (to_->isChecked() ? search_field::kTo : 0) |
                 (subject_->isChecked() ? search_field::kSubject : 0) |
                 (body_->isChecked() ? search_field::kText : 0);
  query.scope.bbsDirectory = scope_->currentData().toString().toStdString();
  if (const int number = conference_->currentData().toInt(); number >= 0) {
    query.scope.conference = static_cast<std::uint16_t>(number);
  }
  query.order = order_->currentIndex() == 1 ? SearchOrder::kByBbs : SearchOrder::kNewestFirst;
  if (const std::optional<QString> problem = search_->Start(query)) {
    ShowMessageBox(this, Alarm::Warning, QMessageBox::Warning, QString::fromLatin1(kTitle),
                   *problem);
    return false;
  }
  cancelButton_->setEnabled(true);
  progress_->setValue(0);
  progress_->setVisible(true);
  count_->setText(QStringLiteral("Searching..."));
  return true;
}

bool FindWindow::Searching() const { return search_->Running(); }

void FindWindow::CancelSearch() { search_->Cancel(); }

void FindWindow::Finished(SearchEnd end) {
  cancelButton_->setEnabled(false);
  progress_->setVisible(false);
  const QString found = search_->CountText();
  if (end == SearchEnd::kCancelled) {
    count_->setText(QStringLiteral("Stopped: %1").arg(found));
  } else if (end == SearchEnd::kHitLimit) {
    count_->setText(QStringLiteral("%1 (the first %2; narrow the search to see the rest)")
                        .arg(found)
                        .arg(kMaxSearchHits));
  } else {
    count_->setText(found);
  }
}

bool FindWindow::OpenResult(int row) {
  const SearchHit* hit = model_->Hit(row);
  return hit && OpenSearchHit(this, *hit);
}

void FindWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && Searching()) {
    CancelSearch();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FindWindow::closeEvent(QCloseEvent* event) {
  search_->Cancel();
  event->accept();
  if (closed_) closed_(*this);
}

}  // namespace tavro
