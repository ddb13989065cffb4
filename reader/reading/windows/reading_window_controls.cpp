#include "reader/reading/windows/reading_window_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "reader/reading/windows/message_header_panel.h"
#include "reader/reading/windows/scaled_slider.h"
#include "reader/settings/program_options.h"
#include "reader/shell/startup_options.h"

namespace tavro {

ReadingWindowControls BuildReadingWindowControls(QWidget* window, bool labelsAsText,
                                                 ReadingCommandRow::RunCommand run) {
  ReadingWindowControls controls;
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  // The preference holds for each window as it opens, so a change in
  // "Preferences" reaches the next window without a restart.
  sliderEnabled = !Options().preferences.noSliderBar;
  MessageHeaderPanel* header = new MessageHeaderPanel(window, sliderEnabled);
  controls.header = header;
  layout->addWidget(header);

  auto* text = new QPlainTextEdit(window);
  controls.text = text;
  text->setObjectName(QStringLiteral("messageText"));
  text->setAccessibleName(QStringLiteral("Message text"));
  text->verticalScrollBar()->setAccessibleName(QStringLiteral("Message lines"));
  text->horizontalScrollBar()->setAccessibleName(QStringLiteral("Message columns"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Lets the last line scroll up to the top, as the next-screen rule needs.
  text->setCenterOnScroll(true);
  layout->addWidget(text, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(2);
  controls.row = new ReadingCommandRow(window, labelsAsText, std::move(run));
  bottom->addWidget(controls.row);
  bottom->addStretch(1);
  controls.status = NewStatusField(window);
  bottom->addWidget(controls.status);
  layout->addLayout(bottom);

  std::vector<QWidget*>& hidden = controls.hiddenWhenMinimized;
  hidden.push_back(header);
  const MessageHeaderPanel::Fields& fields = header->AllFields();
  hidden.insert(hidden.end(), fields.begin(), fields.end());
  hidden.push_back(text);
  if (header->PositionSlider()) {
    hidden.insert(hidden.end(), {header->StepBack(), header->StepForward(),
                                 header->PositionSlider(), header->PercentSlider()});
  }
  const ReadingCommandRow::Buttons& buttons = controls.row->AllButtons();
  hidden.insert(hidden.end(), buttons.begin(), buttons.end());
  return controls;
}

}  // namespace tavro
