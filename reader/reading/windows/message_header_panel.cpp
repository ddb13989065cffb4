#include "reader/reading/windows/message_header_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "reader/reading/windows/scaled_slider.h"
#include "reader/shell/string_table.h"
#include "reader/widgets/colors.h"
#include "reader/widgets/display_text.h"
#include "reader/widgets/fonts.h"
#include "reader/widgets/raised_frame.h"

namespace tavro {

namespace {

using HeaderField = MessageHeaderPanel::HeaderField;

constexpr int kInset = 6;
constexpr int kSliderBottomInset = 40;
constexpr int kNoSliderBottomInset = 6;
constexpr int kBelowSubject = 9;

// The objectNames of the panel's texts, in the order of HeaderField.
const char* const kFieldNames[] = {
    "numberLabel",    "numberField",     "referenceLabel", "referenceField", "positionField",
    "fromLabel",      "senderField",     "toLabel",        "receiverField",  "subjectLabel",
    "subjectField",   "conferenceField", "dateField",      "timeField",      "privacyField",
    "separatorLabel", "newField",        "readMarkField",
};
static_assert(std::size(kFieldNames) == MessageHeaderPanel::kFieldCount,
              "one name per header text");

constexpr std::size_t IndexOf(HeaderField field) { return static_cast<std::size_t>(field); }

}  // namespace

QFont HeaderFont() { return FontFromNameSize("8.Helv").value_or(QFont()); }

MessageHeaderPanel::MessageHeaderPanel(QWidget* parent, bool withSliderBand) : QFrame(parent) {
  setObjectName(QStringLiteral("headerArea"));
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const QFont font = HeaderFont();
  const auto make = [this, &font](HeaderField field, const char* text,
                                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setObjectName(QString::fromLatin1(kFieldNames[IndexOf(field)]));
    fields_[IndexOf(field)] = label;
    return label;
  };
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);
  grid->addWidget(make(HeaderField::NumberLabel, "Msg:"), 0, 0);
  auto* numberRow = new QHBoxLayout;
  numberRow->setSpacing(8);
  QLabel* number = make(HeaderField::Number, "99999");
  number->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("9999999")));
  numberRow->addWidget(number);
  numberRow->addWidget(make(HeaderField::ReferenceLabel, "Ref:"));
  numberRow->addWidget(make(HeaderField::Reference, "99999"));
  numberRow->addWidget(make(HeaderField::ReadMark, "ReadFlag"));
  numberRow->addStretch(1);
  grid->addLayout(numberRow, 0, 1);
  grid->addWidget(make(HeaderField::Position, "999 of 999", Qt::AlignHCenter), 0, 2);
  grid->addWidget(make(HeaderField::Conference, "Conf:", Qt::AlignRight), 0, 3, 1, 3);
  grid->addWidget(make(HeaderField::FromLabel, "From:"), 1, 0);
  grid->addWidget(make(HeaderField::Sender, ""), 1, 1, 1, 2);
  grid->addWidget(make(HeaderField::Date, "99-99-9999", Qt::AlignRight), 1, 3, 1, 2);
  grid->addWidget(make(HeaderField::Time, "99:99", Qt::AlignRight), 1, 5);
  grid->addWidget(make(HeaderField::ToLabel, "To:"), 2, 0);
  grid->addWidget(make(HeaderField::Receiver, ""), 2, 1, 1, 2);
  grid->addWidget(make(HeaderField::Privacy, "Private", Qt::AlignRight), 2, 3);
  grid->addWidget(make(HeaderField::Separator, ":", Qt::AlignHCenter), 2, 4);
  grid->addWidget(make(HeaderField::New, "Seen"), 2, 5);
  grid->addWidget(make(HeaderField::SubjectLabel, "Subj:"), 3, 0);
  grid->addWidget(make(HeaderField::Subject, ""), 3, 1, 1, 5);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 0);
  column->setSpacing(0);
  column->addLayout(grid);
  if (withSliderBand) {
    // The band below the fields holds the two sliders; one shows at a time.
    auto* band = new QHBoxLayout;
    band->setContentsMargins(0, 14, 0, 4);
    stepBack_ = new QToolButton(this);
    stepForward_ = new QToolButton(this);
    stepBack_->setArrowType(Qt::LeftArrow);
    stepForward_->setArrowType(Qt::RightArrow);
    positionSlider_ = new ScaledSlider(this);
    percentSlider_ = new ScaledSlider(this);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    stepBack_->setObjectName(QStringLiteral("stepBackButton"));
    stepForward_->setObjectName(QStringLiteral("stepForwardButton"));
    percentSlider_->setObjectName(QStringLiteral("percentSlider"));
    positionSlider_->setAccessibleName(QStringLiteral("Message position"));
    percentSlider_->setAccessibleName(QStringLiteral("Position in percent"));
    stepBack_->setAccessibleName(QStringLiteral("One message back"));
    stepForward_->setAccessibleName(QStringLiteral("One message forward"));
    stepBack_->setToolTip(stepBack_->accessibleName());
    stepForward_->setToolTip(stepForward_->accessibleName());
    positionSlider_->setTracking(false);
    percentSlider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    percentSlider_->setFocusPolicy(Qt::NoFocus);
    percentSlider_->hide();
    connect(stepBack_, &QToolButton::clicked, positionSlider_,
            [this] { positionSlider_->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    connect(stepForward_, &QToolButton::clicked, positionSlider_,
            [this] { positionSlider_->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    band->addWidget(stepBack_);
    band->addWidget(positionSlider_, 1);
    band->addWidget(percentSlider_, 1);
    band->addWidget(stepForward_);
    column->addLayout(band);
    bottomInset_ = kSliderBottomInset;
    setFixedHeight(column->sizeHint().height());
  } else {
    // No band: the panel ends just below the "Subj:" label.
    bottomInset_ = kNoSliderBottomInset;
    column->setContentsMargins(12, 10, 12, kBelowSubject);
    setFixedHeight(column->sizeHint().height());
  }
}

QLabel* MessageHeaderPanel::Field(HeaderField field) const { return fields_[IndexOf(field)]; }

void MessageHeaderPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  DrawFrame(painter, rect().adjusted(kInset, kInset, -kInset, -bottomInset_), Qt::white,
            Qt::darkGray);
}

void MessageHeaderPanel::SetMarked(QLabel* label, bool red) {
  QPalette palette = label->parentWidget()->palette();
  if (red) palette.setColor(QPalette::WindowText, ColorFromIndex(2).value_or(Qt::red));
  label->setPalette(palette);
}

void MessageHeaderPanel::ShowHeader(const HeaderDisplay& shown, bool withConference) {
  Field(HeaderField::Number)->setText(Cp437Display(shown.number));
  Field(HeaderField::Date)->setText(Cp437Display(shown.date));
  Field(HeaderField::Time)->setText(Cp437Display(shown.time));
  // A message written in UTF-8 has its names in UTF-8 too.
  const auto name = [&shown](const std::string& bytes) {
    return shown.utf8 ? QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()))
                      : Cp437Display(bytes);
  };
  Field(HeaderField::Receiver)->setText(name(shown.receiver));
  SetMarked(Field(HeaderField::Receiver), shown.receiverIsUser);
  Field(HeaderField::Sender)->setText(name(shown.sender));
  SetMarked(Field(HeaderField::Sender), shown.senderIsUser);
  Field(HeaderField::Subject)->setText(name(shown.subject));
  if (withConference) Field(HeaderField::Conference)->setText(Cp437Display(shown.conference));
  Field(HeaderField::Reference)->setText(Cp437Display(shown.reference));
  Field(HeaderField::Privacy)->setText(StringText(shown.isPrivate ? kPrivateText : kPublicText));
  SetMarked(Field(HeaderField::Privacy), shown.isPrivate);
  Field(HeaderField::New)->setText(StringText(shown.isNew ? kNewText : kSeenText));
  SetMarked(Field(HeaderField::New), shown.isNew);
}

void MessageHeaderPanel::ShowPosition(std::uint16_t position, std::uint16_t count) {
  Field(HeaderField::Position)
      ->setText(QString::fromStdString(PositionText(position, count, GetString(kOfText))));
}

void MessageHeaderPanel::ShowReadMark(bool read) {
  QLabel* mark = Field(HeaderField::ReadMark);
  mark->setText(read ? Cp437Display("READ \x07") : QStringLiteral("UNREAD"));
  SetMarked(mark, !read);
}

}  // namespace tavro
