// "Color Setup": the eight colours of message text and lists, chosen from
// the 18 of the colour table, with a sample of each kind.
#pragma once

#include "reader/settings/program_options.h"
#include "reader/settings/windows/options_dialog.h"

class QComboBox;
class QListWidget;

namespace tavro {

// Message text in the dialog's message colours: the normal sample, then
// the highlighted one, each word-wrapped.
class MessageColorPreview : public QWidget {
  Q_OBJECT

 public:
  MessageColorPreview(const Colors& colors, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Colors& colors_;
};

class ColorSetupDialog : public OptionsDialog {
  Q_OBJECT

 public:
  ColorSetupDialog(QWidget* owner, HelpRequest help);

  QListWidget* ItemList() const { return items_; }
  QComboBox* ColorBox() const { return colorBox_; }
  QListWidget* SampleList() const { return sample_; }
  MessageColorPreview* Preview() const { return preview_; }
  const Colors& Chosen() const { return chosen_; }

 private:
  void ItemSelected(int item);
  void ColorChosen(int entry);
  void Accept() override;

  Colors chosen_;
  QListWidget* items_;
  QComboBox* colorBox_;
  MessageColorPreview* preview_;
  QListWidget* sample_;
};

}  // namespace tavro
