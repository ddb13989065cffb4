#include "reader/settings/windows/color_setup_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"

namespace tavro {
namespace {

struct ColorItem {
  const char* text;
  std::int32_t Colors::*field;
};
// In the field order of the record; the first four colour message text,
// and so does the last.
const ColorItem kItems[] = {
    {"Message Foreground", &Colors::messageForeground},
    {"Message Background", &Colors::messageBackground},
    {"Message Hilite Forg", &Colors::messageHiliteForeground},
    {"Message Hilite Back", &Colors::messageHiliteBackground},
    {"Listbox Foreground", &Colors::listForeground},
    {"Listbox Background", &Colors::listBackground},
    {"Listbox Hilite Forg", &Colors::listHiliteForeground},
    {"Listbox Hilite Back", &Colors::listHiliteBackground},
    {"Quoted Text", &Colors::quoteForeground},
};
constexpr int kMessageItems = 4;
constexpr int kQuoteItem = 8;

struct ColorEntry {
  const char* text;
  std::int32_t index;
};
const ColorEntry kEntries[] = {
    {"White", -2},
    {"Black", -1},
    {"Background", 0},
    {"Blue", 1},
    {"Red", 2},
    {"Pink", 3},
    {"Green", 4},
    {"Cyan", 5},
    {"Yellow", 6},
    {"Neutral", 7},
    {"Dark Gray", 8},
    {"Dark Blue", 9},
    {"Dark Red", 10},
    {"Dark Pink", 11},
    {"Dark Green", 12},
    {"Dark Cyan", 13},
    {"Brown", 14},
    {"Pale Gray", 15},
    {"Automatic", kAutomaticColor},
};

constexpr int kSampleLines = 10;
constexpr int kSelectedSampleLine = 4;

QIcon Swatch(std::int32_t index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(ColorFromIndex(index).value_or(Qt::transparent));
  QPainter painter(&pixmap);
  painter.setPen(Qt::darkGray);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

// Fills the text's area with `background` and draws it word-wrapped in
// `foreground` from the top of `area`; the height it took.
int DrawSample(QPainter& painter, const QRect& area, const QString& text, std::int32_t foreground,
               std::int32_t background) {
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QRect used = painter.fontMetrics().boundingRect(area, flags, text);
  // Automatic is the desktop's own colour.
  const QPalette desktop = QApplication::palette();
  painter.fillRect(used, ColorFromIndex(background).value_or(desktop.color(QPalette::Base)));
  painter.setPen(ColorFromIndex(foreground).value_or(desktop.color(QPalette::Text)));
  painter.drawText(area, flags, text);
  return used.height();
}

}  // namespace

MessageColorPreview::MessageColorPreview(const Colors& colors, QWidget* parent)
    : QWidget(parent), colors_(colors) {
  setObjectName(QStringLiteral("messagePreview"));
  ApplyMessageFont(this);
  setMinimumSize(220, 90);
}

void MessageColorPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorFromIndex(colors_.messageBackground)
                               .value_or(QApplication::palette().color(QPalette::Base)));
  QRect area = rect().adjusted(4, 4, -4, -4);
  area.setTop(area.top() + DrawSample(painter, area, StringText(kNormalSampleText),
                                      colors_.messageForeground, colors_.messageBackground));
  area.setTop(area.top() + DrawSample(painter, area, StringText(kHighlightedSampleText),
                                      colors_.messageHiliteForeground,
                                      colors_.messageHiliteBackground));
  // A quoted line in its colour, on the message ground.
  painter.setPen(QuoteColor(this, colors_.quoteForeground));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, QStringLiteral(" JS> A quoted line"));
}

ColorSetupDialog::ColorSetupDialog(QWidget* owner, HelpRequest help)
    : OptionsDialog(owner, "colorsDialog", "Color Setup", std::move(help)),
      chosen_(Options().colors),
      items_(new QListWidget(this)),
      colorBox_(new QComboBox(this)),
      preview_(new MessageColorPreview(chosen_, this)),
      sample_(new QListWidget(this)) {
  items_->setObjectName(QStringLiteral("itemList"));
  for (const ColorItem& item : kItems) items_->addItem(QString::fromLatin1(item.text));
  ApplyListColors(items_);
  ApplyListFont(items_);
  colorBox_->setObjectName(QStringLiteral("colorBox"));
  for (const ColorEntry& entry : kEntries) {
    colorBox_->addItem(Swatch(entry.index), QString::fromLatin1(entry.text), entry.index);
  }
  sample_->setObjectName(QStringLiteral("sampleList"));
  for (int line = 0; line < kSampleLines; ++line)
    sample_->addItem(QStringLiteral("Sample List Box"));
  sample_->setCurrentRow(kSelectedSampleLine);
  sample_->setEnabled(false);
  ApplyListFont(sample_);
  ApplyColorIndexes(sample_, chosen_.listForeground, chosen_.listBackground,
                    chosen_.listHiliteForeground, chosen_.listHiliteBackground);

  auto* previewPanel = new QWidget(this);
  previewPanel->setObjectName(QStringLiteral("previewPanel"));
  auto* previewLayout = new QVBoxLayout(previewPanel);
  previewLayout->addWidget(preview_);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Select color for item:"), this), 0, 0);
  grid->addWidget(items_, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Colors:"), this), 2, 0);
  grid->addWidget(colorBox_, 3, 0);
  grid->addWidget(previewPanel, 0, 1, 2, 1);
  grid->addWidget(sample_, 2, 1, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(MakeButtons());
  Frame(previewPanel);
  Frame(sample_);
  resize(520, 360);

  connect(items_, &QListWidget::currentRowChanged, this, &ColorSetupDialog::ItemSelected);
  connect(colorBox_, qOverload<int>(&QComboBox::activated), this, &ColorSetupDialog::ColorChosen);
  items_->setCurrentRow(0);
  items_->setFocus();
}

void ColorSetupDialog::ItemSelected(int item) {
  if (item < 0) return;
  const int entry = colorBox_->findData(chosen_.*kItems[item].field);
  colorBox_->setCurrentIndex(entry);
}

void ColorSetupDialog::ColorChosen(int entry) {
  const int item = items_->currentRow();
  if (item < 0 || entry < 0) return;
  chosen_.*kItems[item].field = colorBox_->itemData(entry).toInt();
  if (item < kMessageItems || item == kQuoteItem) {
    preview_->update();
  } else {
    ApplyColorIndexes(sample_, chosen_.listForeground, chosen_.listBackground,
                      chosen_.listHiliteForeground, chosen_.listHiliteBackground);
  }
}

void ColorSetupDialog::Accept() {
  Options().colors = chosen_;
  Options().optionsChanged = true;
  accept();
}

}  // namespace tavro
