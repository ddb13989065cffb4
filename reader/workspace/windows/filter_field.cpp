#include "reader/workspace/windows/filter_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "reader/platform/cp437.h"

namespace tavro {
namespace {

// As the filter dialog takes it.
constexpr int kSearchTextLimit = 255;
// Typing searches once the keys rest this long, so that a long text does
// not start a search per key.
constexpr int kTypingPauseMs = 300;

const char* const kPlaceholderText = "Filter the list";
const char* const kChoicesText = "Look in";
const char* const kSearchingText = "Searching...";
const char* const kNoLocationText = "No search location(s) provided.";
const char* const kInvalidPatternFormat = "Invalid regular expression: %1 (at character %2)";
const char* const kNotStartedText = "The search could not be started: not enough memory.";
const char* const kGaveUpFormat =
    "The regular expression gave up on %1 message(s) before it could tell whether they match; "
    "they are not listed.";

}  // namespace

FilterField::FilterField(QWidget* parent, std::function<void()> applied)
    : QWidget(parent), applied_(std::move(applied)) {
  setObjectName(QStringLiteral("filterField"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("filterText"));
  text_->setPlaceholderText(QString::fromLatin1(kPlaceholderText));
  text_->setAccessibleName(QString::fromLatin1(kPlaceholderText));
  text_->setMaxLength(kSearchTextLimit);
  text_->setClearButtonEnabled(true);
  text_->installEventFilter(this);
  row->addWidget(text_, 1);

  choices_ = new QToolButton(this);
  choices_->setObjectName(QStringLiteral("filterChoices"));
  choices_->setText(QString::fromLatin1(kChoicesText));
  choices_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(choices_);
  const auto choice = [menu](const char* name, const char* text) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    return action;
  };
  sender_ = choice("filterSender", "Sender");
  receiver_ = choice("filterReceiver", "Receiver");
  subject_ = choice("filterSubject", "Subject");
  message_ = choice("filterMessage", "Message");
  menu->addSeparator();
  unreadOnly_ = choice("filterUnreadOnly", "Unread only");
  caseSensitive_ = choice("filterCaseSensitive", "Case sensitive");
  regularExpression_ = choice("filterRegularExpression", "Regular expression");
  choices_->setMenu(menu);
  row->addWidget(choices_);

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("filterNote"));
  note_->setWordWrap(true);
  row->addWidget(note_, 1);

  typing_ = new QTimer(this);
  typing_->setSingleShot(true);
  typing_->setInterval(kTypingPauseMs);
  connect(typing_, &QTimer::timeout, this, &FilterField::Apply);
  connect(text_, &QLineEdit::textEdited, typing_, qOverload<>(&QTimer::start));
  connect(text_, &QLineEdit::returnPressed, this, &FilterField::Apply);
  // The clear button empties the text without an edit of the user's own.
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty() && state_ && !ViewFilter(*state_).searchText.empty()) Apply();
  });
  connect(menu, &QMenu::triggered, this, [this] {
    if (!text_->text().isEmpty()) Apply();
  });
  SetView(nullptr);
}

FilterField::~FilterField() { StopSearch(); }

void FilterField::SetView(ReadingState* state) {
  StopSearch();
  typing_->stop();
  state_ = nullptr;  // clearing the text filters nothing
  text_->clear();
  note_->clear();
  state_ = state;
  setEnabled(state_ != nullptr);
  if (!state_) return;
  ShowChoices(ViewFilter(*state_));
  ViewFilter(*state_).searchText.clear();
}

std::array<std::pair<QAction*, std::uint32_t>, 7> FilterField::Choices() const {
  return {{{sender_, filter_flag::kSender},
           {receiver_, filter_flag::kReceiver},
           {subject_, filter_flag::kSubject},
           {message_, filter_flag::kMessage},
           {unreadOnly_, filter_flag::kUnreadOnly},
           {caseSensitive_, filter_flag::kCaseSensitive},
           {regularExpression_, filter_flag::kRegularExpression}}};
}

void FilterField::ShowChoices(const FilterSettings& settings) {
  for (const auto& [action, flag] : Choices()) action->setChecked(settings.flags & flag);
  const bool unreadApplies = UnreadOnlyApplies(state_->selector);
  unreadOnly_->setEnabled(unreadApplies);
  if (!unreadApplies) unreadOnly_->setChecked(false);
}

FilterSettings FilterField::ReadBack() const {
  FilterSettings settings;
  settings.searchText = Utf8ToCp437(text_->text().toStdString());
  if (settings.searchText.size() > kSearchTextLimit) settings.searchText.resize(kSearchTextLimit);
  for (const auto& [action, flag] : Choices()) {
    if (action->isChecked()) settings.flags |= flag;
  }
  return settings;
}

void FilterField::Focus() {
  text_->setFocus();
  text_->selectAll();
}

void FilterField::Apply() {
  typing_->stop();
  if (!state_) return;
  StopSearch();
  note_->clear();
  const FilterSettings settings = ReadBack();
  ViewFilter(*state_) = settings;
  LastFilter() = settings;
  if (settings.searchText.empty()) {
    ClearFilter(*state_);
    applied_();
    return;
  }
  PreparedFilter prepared = PrepareFilter(settings);
  switch (prepared.problem) {
    case FilterProblem::kNone:
      break;
    case FilterProblem::kNoSearchText:  // an empty text showed every message above
      return;
    case FilterProblem::kNoLocation:
      note_->setText(QString::fromLatin1(kNoLocationText));
      return;
    case FilterProblem::kInvalidPattern:
      note_->setText(QString::fromLatin1(kInvalidPatternFormat)
                         .arg(QString::fromStdString(prepared.patternError.message))
                         .arg(prepared.patternError.offset + 1));
      return;
  }
  std::optional<FilterInput> input = FilterInputOf(*state_, settings);
  const int number = ++searchNumber_;
  const QPointer<FilterField> guard(this);
  searching_ = input && search_.Start(std::move(*input), std::move(*prepared.matcher),
                                      [guard, number](const FilterProgress& progress) {
                                        PostWhileAlive(guard,
                                                       FilterFieldProgressed{progress, number});
                                      });
  note_->setText(QString::fromLatin1(searching_ ? kSearchingText : kNotStartedText));
}

void FilterField::On(FilterFieldProgressed& message) {
  if (!searching_ || message.search != searchNumber_ || !message.progress.finished) return;
  searching_ = false;
  const FilterOutcome outcome = search_.Finish();
  if (outcome.outOfMemory || !ApplyFilter(*state_, outcome)) {
    note_->setText(QString::fromLatin1(kNotStartedText));
    return;
  }
  note_->setText(outcome.skipped > 0 ? QString::fromLatin1(kGaveUpFormat).arg(outcome.skipped)
                                     : QString());
  applied_();
}

void FilterField::StopSearch() {
  if (!searching_) return;
  search_.Cancel();
  search_.Finish();
  searching_ = false;
}

void FilterField::Clear() {
  typing_->stop();
  StopSearch();
  ReadingState* state = state_;
  state_ = nullptr;  // one list rebuilt, below
  text_->clear();
  note_->clear();
  state_ = state;
  if (!state_) return;
  ViewFilter(*state_).searchText.clear();
  LastFilter() = ViewFilter(*state_);
  ClearFilter(*state_);
  applied_();
}

bool FilterField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Clear();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavro
