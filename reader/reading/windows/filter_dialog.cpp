#include "reader/reading/windows/filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "reader/platform/cp437.h"
#include "reader/resources/help_table.h"
#include "reader/shell/windows/help_window.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/message_box.h"

namespace tavro {
namespace {

constexpr int kSearchTextLimit = 255;

const char* const kFilterWarningCaption = "Message Filter Warning";
const char* const kFilterErrorCaption = "Message Filter Error";

QCheckBox* NewBox(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(MenuText(text), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLineEdit* NewCountField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::NoFocus);
  return field;
}

}  // namespace

FilterDialog::FilterDialog(QWidget* list, ReadingState& state) : QDialog(list), state_(state) {
  setObjectName(QStringLiteral("filterDialog"));
  setWindowTitle(QStringLiteral("Filter Settings"));
  setFont(FontFromNameSize("10.Helv").value_or(font()));

  auto* layout = new QVBoxLayout(this);
  auto* textRow = new QHBoxLayout;
  auto* prompt = new QLabel(QStringLiteral("Search for:"), this);
  textRow->addWidget(prompt);
  searchText_ = new QLineEdit(this);
  searchText_->setObjectName(QStringLiteral("searchTextField"));
  searchText_->setMaxLength(kSearchTextLimit);
  prompt->setBuddy(searchText_);
  textRow->addWidget(searchText_, 1);
  // While searching the counts take the entry field's place.
  searchingLabel_ = new QLabel(QStringLiteral("Searching.."), this);
  searchingLabel_->setObjectName(QStringLiteral("searchingLabel"));
  searched_ = NewCountField(this, "searchedField");
  foundLabel_ = new QLabel(QStringLiteral("Found"), this);
  foundLabel_->setObjectName(QStringLiteral("foundLabel"));
  found_ = NewCountField(this, "foundField");
  for (QWidget* progress :
       std::initializer_list<QWidget*>{searchingLabel_, searched_, foundLabel_, found_}) {
    textRow->addWidget(progress);
  }
  layout->addLayout(textRow);
  percent_ = new QSlider(Qt::Horizontal, this);
  percent_->setObjectName(QStringLiteral("percentSlider"));
  percent_->setRange(0, 100);
  percent_->setEnabled(false);
  layout->addWidget(percent_);

  auto* groups = new QHBoxLayout;
  auto* locations = new QGroupBox(QStringLiteral("Search in:"), this);
  auto* locationBoxes = new QGridLayout(locations);
  sender_ = NewBox(locations, "senderBox", "~Sender");
  receiver_ = NewBox(locations, "receiverBox", "~Receiver");
  subject_ = NewBox(locations, "subjectBox", "Su~bject");
  message_ = NewBox(locations, "messageBox", "~Message");
  locationBoxes->addWidget(sender_, 0, 0);
  locationBoxes->addWidget(receiver_, 1, 0);
  locationBoxes->addWidget(subject_, 0, 1);
  locationBoxes->addWidget(message_, 1, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(locations);
  unreadOnly_ = NewBox(this, "unreadOnlyBox", "~Unread only");
  left->addWidget(unreadOnly_);
  groups->addLayout(left);
  auto* styles = new QGroupBox(QStringLiteral("Search styles:"), this);
  auto* styleBoxes = new QVBoxLayout(styles);
  caseSensitive_ = NewBox(styles, "caseSensitiveBox", "~Case sensitive");
  regularExpression_ = NewBox(styles, "regularExpressionBox", "Regular ~expression");
  styleBoxes->addWidget(caseSensitive_);
  styleBoxes->addWidget(regularExpression_);
  groups->addWidget(styles, 0, Qt::AlignTop);
  layout->addLayout(groups);

  QHBoxLayout* row = MakeButtonRow(this, {{&searchButton_, "searchButton", "Searc~h"},
                                          {&clearButton_, "clearButton", "C~lear"},
                                          {&cancelButton_, "cancelButton", "C~ancel"},
                                          {&helpButton_, "helpButton", "Hel~p"}});
  row->addStretch(1);
  layout->addLayout(row);
  searchButton_->setDefault(true);
  connect(searchButton_, &QPushButton::clicked, this, &FilterDialog::Search);
  connect(clearButton_, &QPushButton::clicked, this, &FilterDialog::Clear);
  connect(cancelButton_, &QPushButton::clicked, this, &FilterDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [] { ShowHelpPanel(kFilterHelpPanel); });

  // The window's own settings, from the last ones used anywhere at first.
  const FilterSettings& settings = ViewFilter(state_);
  if (!settings.searchText.empty()) {
    searchText_->setText(QString::fromStdString(Cp437ToUtf8(settings.searchText)));
  }
  sender_->setChecked(settings.flags & filter_flag::kSender);
  receiver_->setChecked(settings.flags & filter_flag::kReceiver);
  subject_->setChecked(settings.flags & filter_flag::kSubject);
  message_->setChecked(settings.flags & filter_flag::kMessage);
  caseSensitive_->setChecked(settings.flags & filter_flag::kCaseSensitive);
  regularExpression_->setChecked(settings.flags & filter_flag::kRegularExpression);
  unreadOnly_->setChecked(settings.flags & filter_flag::kUnreadOnly);
  if (!UnreadOnlyApplies(state_.selector)) {
    unreadOnly_->setChecked(false);
    unreadOnly_->setEnabled(false);
  }
  ShowSearching(false);
  searchText_->setFocus();
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::ReadBack() {
  FilterSettings& settings = ViewFilter(state_);
  settings.searchText = Utf8ToCp437(searchText_->text().toStdString());
  if (settings.searchText.size() > kSearchTextLimit) settings.searchText.resize(kSearchTextLimit);
  std::uint32_t flags = 0;
  const std::pair<const QCheckBox*, std::uint32_t> boxes[] = {
      {sender_, filter_flag::kSender},
      {receiver_, filter_flag::kReceiver},
      {subject_, filter_flag::kSubject},
      {message_, filter_flag::kMessage},
      {caseSensitive_, filter_flag::kCaseSensitive},
      {regularExpression_, filter_flag::kRegularExpression},
      {unreadOnly_, filter_flag::kUnreadOnly}};
  for (const auto& [box, flag] : boxes) {
    if (box->isChecked()) flags |= flag;
  }
  settings.flags = flags;
}

void FilterDialog::Warn(const QString& text) {
  ShowMessageBox(this, Alarm::Note, QMessageBox::Information,
                 QString::fromLatin1(kFilterWarningCaption), text);
}

void FilterDialog::Search() {
  if (searching_) return;
  ReadBack();
  const FilterSettings settings = ViewFilter(state_);
  PreparedFilter prepared = PrepareFilter(settings);
  switch (prepared.problem) {
    case FilterProblem::kNone:
      break;
    case FilterProblem::kNoSearchText:
      Warn(QStringLiteral("No search text provided."));
      return;
    case FilterProblem::kNoLocation:
      Warn(QStringLiteral("No search location(s) provided."));
      return;
    case FilterProblem::kInvalidPattern:
      // The library's reason on a line of its own, so the fault can be found.
      Warn(QStringLiteral("Invalid regular expression.\n%1 (at character %2)")
               .arg(QString::fromStdString(prepared.patternError.message))
               .arg(prepared.patternError.offset + 1));
      return;
  }
  std::optional<FilterInput> input = FilterInputOf(state_, settings);
  ShowSearching(true);
  const QPointer<FilterDialog> guard(this);
  const bool started = input && search_.Start(std::move(*input), std::move(*prepared.matcher),
                                              [guard](const FilterProgress& progress) {
                                                PostWhileAlive(guard, FilterProgressed{progress});
                                              });
  if (!started) ReportSearchFailure();
}

void FilterDialog::On(FilterProgressed& message) {
  if (!searching_) return;  // what a stopped search still said
  const FilterProgress& progress = message.progress;
  searched_->setText(QString::number(progress.searched));
  found_->setText(QString::number(progress.found));
  if (state_.headerCount > 0) {
    percent_->setValue(
        static_cast<int>(std::uint64_t{progress.searched} * 100 / state_.headerCount));
  }
  if (!progress.finished) return;

  const FilterOutcome outcome = search_.Finish();
  if (outcome.outOfMemory || !ApplyFilter(state_, outcome)) {
    ReportSearchFailure();
    return;
  }
  searching_ = false;
  LastFilter() = ViewFilter(state_);
  if (outcome.skipped > 0) {
    Warn(QStringLiteral("The regular expression gave up on %1 message(s) before it could tell "
                        "whether they match; they are not listed.")
             .arg(outcome.skipped));
  }
  done(1);
}

void FilterDialog::ReportSearchFailure() {
  search_.Finish();
  ShowMessageBox(this, Alarm::Warning, QMessageBox::Warning,
                 QString::fromLatin1(kFilterErrorCaption),
                 QStringLiteral("Error starting search thread or allocate memory for search!"));
  ShowSearching(false);
}

void FilterDialog::Clear() {
  ReadBack();
  LastFilter() = ViewFilter(state_);
  ClearFilter(state_);
  done(1);
}

void FilterDialog::reject() {
  if (searching_) {
    search_.Cancel();
    search_.Finish();
    searching_ = false;
  } else {
    ReadBack();
  }
  LastFilter() = ViewFilter(state_);
  done(0);
}

void FilterDialog::ShowSearching(bool searching) {
  searching_ = searching;
  for (QWidget* control :
       {static_cast<QWidget*>(sender_), static_cast<QWidget*>(receiver_),
        static_cast<QWidget*>(subject_), static_cast<QWidget*>(message_),
        static_cast<QWidget*>(caseSensitive_), static_cast<QWidget*>(regularExpression_),
        static_cast<QWidget*>(searchButton_), static_cast<QWidget*>(clearButton_),
        static_cast<QWidget*>(cancelButton_), static_cast<QWidget*>(helpButton_)}) {
    control->setEnabled(!searching);
  }
  unreadOnly_->setEnabled(!searching && UnreadOnlyApplies(state_.selector));
  searchText_->setVisible(!searching);
  for (QWidget* progress :
       std::initializer_list<QWidget*>{searchingLabel_, searched_, foundLabel_, found_, percent_}) {
    progress->setVisible(searching);
  }
  if (searching) {
    searched_->clear();
    found_->clear();
    percent_->setValue(0);
  }
}

}  // namespace tavro
