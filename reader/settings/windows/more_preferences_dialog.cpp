#include "reader/settings/windows/more_preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reader/settings/program_options.h"

namespace tavro {
namespace {

enum class Kind { Check, Radio };
struct FlagSpec {
  const char* name;
  const char* text;
  bool Prefs2::*flag;
  Kind kind;
  int choice;  // radio buttons of one choice share the number
};
const FlagSpec kFlags[MorePreferencesDialog::kFlagCount] = {
    {"beepOnLastMessageBox", "Beep on last message", &Prefs2::beepOnLastMessage, Kind::Check, 0},
    {"focusPreviousButton", "Focus moves to PREVIOUS button", &Prefs2::lastMsgFocusPrevious,
     Kind::Radio, 0},
    {"focusQuitButton", "Focus moves to QUIT button", &Prefs2::lastMsgFocusQuit, Kind::Radio, 0},
    {"nextConferenceButton", "'Next Message' -> 'Next Conference'", &Prefs2::lastMsgNextConference,
     Kind::Radio, 0},
    {"firstTaglineButton", "Start with first tagline", &Prefs2::taglineStartFirst, Kind::Radio, 1},
    {"lastTaglineButton", "Start with last used tagline", &Prefs2::taglineStartLastUsed,
     Kind::Radio, 1},
    {"sequentialTaglinesButton", "Select taglines sequentially", &Prefs2::taglineSequential,
     Kind::Radio, 2},
    {"randomTaglinesButton", "Select taglines randomly", &Prefs2::taglineRandom, Kind::Radio, 2},
    {"noReplyFormattingBox", "No formatting on reply text", &Prefs2::noReplyFormatting, Kind::Check,
     0},
    {"uppercaseHeadersBox", "Convert Subj/To/From to uppercase", &Prefs2::uppercaseHeaders,
     Kind::Check, 0},
};

struct GroupSpec {
  const char* name;
  const char* title;
  int first, last;  // the flags inside it
};
const GroupSpec kGroups[] = {
    {"lastMessageGroup", "Last Message in Conference Options", 0, 3},
    {"taglineGroup", "Tagline Options", 4, 7},
    {"messageGroup", "Message options", 8, 9},
};
constexpr int kChoiceCount = 3;

}  // namespace

MorePreferencesDialog::MorePreferencesDialog(QWidget* owner, HelpRequest help)
    : OptionsDialog(owner, "morePreferencesDialog", "Select Additional Preferences",
                    std::move(help)) {
  auto* layout = new QVBoxLayout(this);
  std::array<QButtonGroup*, kChoiceCount> choices = {};
  for (QButtonGroup*& choice : choices) choice = new QButtonGroup(this);
  const Prefs2& prefs2 = Options().prefs2;
  for (const GroupSpec& spec : kGroups) {
    auto* group = new QGroupBox(QString::fromLatin1(spec.title), this);
    group->setObjectName(QString::fromLatin1(spec.name));
    auto* column = new QVBoxLayout(group);
    for (int flag = spec.first; flag <= spec.last; ++flag) {
      const FlagSpec& entry = kFlags[flag];
      const QString text = QString::fromLatin1(entry.text);
      QAbstractButton* control = entry.kind == Kind::Check
                                     ? static_cast<QAbstractButton*>(new QCheckBox(text, group))
                                     : new QRadioButton(text, group);
      control->setObjectName(QString::fromLatin1(entry.name));
      if (entry.kind == Kind::Radio) choices[entry.choice]->addButton(control);
      control->setChecked(prefs2.*entry.flag);
      column->addWidget(control);
      controls_[flag] = control;
    }
    layout->addWidget(group);
    Frame(group);
  }
  layout->addLayout(MakeButtons());
  controls_[0]->setFocus();
}

void MorePreferencesDialog::Accept() {
  Prefs2& prefs2 = Options().prefs2;
  for (int flag = 0; flag < kFlagCount; ++flag) {
    prefs2.*kFlags[flag].flag = controls_[flag]->isChecked();
  }
  Options().optionsChanged = true;
  accept();
}

}  // namespace tavro
