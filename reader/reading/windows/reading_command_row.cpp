#include "reader/reading/windows/reading_command_row.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <iterator>

#include "reader/reading/windows/message_header_panel.h"
#include "reader/widgets/display_text.h"

namespace tavro {

namespace {

constexpr int kStatusLength = 30;

const char* const kLabelProperty = "tavroLabel";

using Command = ReadingCommand;

struct ButtonSpec {
  Command command;
  const char* name;  // the button's objectName
  const char* label;
  const char* image;  // what the button shows
  const char* plain;  // the label in plain words, for tooltips and readers
};

// In the order of ReadingCommand; the images are glyphs of the system font.
const ButtonSpec kButtons[] = {
    {Command::Previous, "previousButton", "~Previous", "\u25C0", "Previous"},
    {Command::Next, "nextButton", "~Next", "\u25B6", "Next"},
    {Command::PageUp, "pageUpButton", "page ~Up", "\u25B2", "Page up"},
    {Command::PageDown, "pageDownButton", "page ~Dn", "\u25BC", "Page down"},
    {Command::NextScreen, "nextScreenButton", "ne~Xt scrn", "\u00BB", "Next screen"},
    {Command::Reply, "replyButton", "~Reply", "\u21B5", "Reply"},
    {Command::Enter, "enterButton", "~Enter msg", "\u270E", "Enter message"},
    {Command::Copy, "copyButton", "~Copy", "\u2750", "Copy"},
    {Command::List, "listButton", "~List", "\u2630", "List"},
    {Command::Sort, "sortButton", "~Sort", "\u21C5", "Sort"},
    {Command::Help, "helpButton", "~Help", "?", "Help"},
    {Command::AddBookmark, "addBookmarkButton", "add ~Bkmrk", "\u2605+", "Add bookmark"},
    {Command::DeleteBookmark, "deleteBookmarkButton", "del ~Bkmrk", "\u2605\u2212",
     "Delete bookmark"},
    {Command::Quit, "quitButton", "~Quit", "\u2715", "Quit"},
};
static_assert(std::size(kButtons) == ReadingCommandRow::kCommandCount, "one button per command");

QChar Mnemonic(const QString& label) {
  const int at = label.indexOf(QLatin1Char('~'));
  return at >= 0 && at + 1 < label.size() ? label.at(at + 1).toUpper() : QChar();
}

QString Label(const QWidget* button) { return button->property(kLabelProperty).toString(); }

// The words a label abbreviates, in sentence case: "ne~Xt scrn" is
// "Next screen", "dele~Te" is "Delete".
QString PlainWords(const QString& label) {
  for (const ButtonSpec& spec : kButtons) {
    if (label == QLatin1String(spec.label)) return QString::fromLatin1(spec.plain);
  }
  QString plain = label.toLower();
  plain.remove(QLatin1Char('~'));
  if (!plain.isEmpty()) plain[0] = plain.at(0).toUpper();
  return plain;
}

}  // namespace

ReadingCommandRow::ReadingCommandRow(QWidget* parent, bool labelsAsText, RunCommand run)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(spec.name));
    button->setAutoDefault(false);
    if (!labelsAsText) {
      button->setText(QString::fromUtf8(spec.image));
      button->setFixedWidth(
          std::max(26, button->fontMetrics().horizontalAdvance(button->text()) + 12));
    }
    SetLabel(button, QString::fromLatin1(spec.label), labelsAsText);
    connect(button, &QPushButton::clicked, this, [run, command = spec.command] { run(command); });
    buttons_[static_cast<std::size_t>(spec.command)] = button;
    layout->addWidget(button);
  }
  Button(Command::DeleteBookmark)->hide();
}

QPushButton* ReadingCommandRow::Button(ReadingCommand command) const {
  return buttons_[static_cast<std::size_t>(command)];
}

bool ReadingCommandRow::PressMnemonic(QChar letter) const {
  for (QPushButton* button : buttons_) {
    if (button->isVisible() && Mnemonic(Label(button)) == letter) {
      if (button->isEnabled()) button->click();
      return true;
    }
  }
  return false;
}

void ReadingCommandRow::SetLabel(QPushButton* button, const QString& label, bool asText) {
  button->setProperty(kLabelProperty, label);
  const QString plain = PlainWords(label);
  button->setToolTip(plain);
  button->setAccessibleName(plain);
  if (asText) button->setText(MenuText(label.toStdString()));
}

void ReadingCommandRow::PressReturn(QObject* watched, QWidget* fallback) {
  auto* focused = qobject_cast<QPushButton*>(watched);
  QPushButton* target = focused ? focused : qobject_cast<QPushButton*>(fallback);
  if (target && target->isEnabled() && target->isVisible()) target->click();
}

QString ReadingCommandRow::StatusText(const QWidget* button) {
  return PlainWords(Label(button)).left(kStatusLength);
}

QLabel* NewStatusField(QWidget* parent) {
  auto* status = new QLabel(parent);
  status->setObjectName(QStringLiteral("statusField"));
  status->setFont(HeaderFont());
  status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status->setMinimumWidth(QFontMetrics(status->font()).averageCharWidth() * 12);
  return status;
}

}  // namespace tavro
