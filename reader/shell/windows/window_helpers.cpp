/*
 * Turns stored settings and string-table text into what Qt widgets take, and holds small
 * operations on message boxes, dialog controls and list boxes. Colour indexes pass through
 * ColorFromIndex into a palette; fonts come from a "size.face" string for lists and from an
 * attribute record for messages. A setting that yields no colour or no list font leaves the widget
 * as it was. The appliers read Options() when they are called, so a widget shows a later change of
 * settings after they run on it again. Controls carry numeric ids as Qt properties, by which
 * ShowControls picks a range.
 */
#include "reader/shell/windows/window_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "reader/settings/profile_operations.h"
#include "reader/shell/windows/main_window.h"
#include "reader/shell/string_table.h"

namespace tavro {
namespace {

const char* const kControlIdProperty = "tavroControlId";

// The face the settings name for the system's sans-serif font.
const char* const kSansSerifFace = "Helv";

// Selection flags of the message font record.
constexpr std::uint16_t kFontItalic = 0x0001;
constexpr std::uint16_t kFontUnderscore = 0x0002;
constexpr std::uint16_t kFontStrikeout = 0x0010;
constexpr std::uint16_t kFontBold = 0x0020;

void ApplyColors(QWidget* control, std::int32_t foreground, std::int32_t background,
                 std::int32_t hiliteForeground, std::int32_t hiliteBackground) {
  if (!control) return;
  // Changes a copy of the palette, so roles not named below keep their colours and the control is
  // updated once, at the end.
  QPalette palette = control->palette();
  const auto set = [&palette](std::int32_t index, std::initializer_list<QPalette::ColorRole> roles) {
    const std::optional<QColor> color = ColorFromIndex(index);
    // An index outside the colour table skips its roles and keeps the colours the control already
    // has.
    if (!color) return;
    for (QPalette::ColorRole role : roles) palette.setColor(role, *color);
  };
  set(foreground, {QPalette::Text, QPalette::WindowText});
  set(background, {QPalette::Base, QPalette::Window});
  set(hiliteForeground, {QPalette::HighlightedText});
  set(hiliteBackground, {QPalette::Highlight});
  control->setPalette(palette);
}

QFont SansSerifFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QString StringText(std::uint16_t id) { return QString::fromLatin1(GetString(id)); }

// Translates the mnemonic mark: "C~onference" becomes "C&onference". A literal & is doubled,
// because Qt would otherwise take it for a mnemonic mark. Bytes are read as Latin-1, as in
// StringText.
QString MenuText(const std::string& text) {
  QString result;
  for (char c : text) {
    if (c == '~') {
      result += QLatin1Char('&');
    } else if (c == '&') {
      result += QLatin1String("&&");
    } else {
      result += QLatin1Char(c);
    }
  }
  return result;
}

void SoundAlarm(Alarm alarm) {
  if (alarm != Alarm::None) QApplication::beep();
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, Alarm alarm, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
  // The sound comes first because exec() blocks in its own event loop until the box is answered.
  SoundAlarm(alarm);
  QMessageBox box(icon, caption, text, buttons, owner);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool SaveOptionsOrReport(QWidget* owner) {
  if (SaveProgramOptions()) return true;
  ShowMessageBox(owner, Alarm::Error, QMessageBox::Information, StringText(kErrorCaption),
                 StringText(38));
  return false;
}

void OfferToSaveOptions(QWidget* owner) {
  if (!Options().optionsChanged) return;
  // Yes is the default: No drops the changes made in this run.
  if (ShowMessageBox(owner, Alarm::None, QMessageBox::Question, StringText(24), StringText(25),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes) {
    SaveOptionsOrReport(owner);
  }
}

// The order matters: the failure is reported, then the options are offered for saving, and the
// shutdown comes last because ShutDownAfterFailure does not ask about them again. Without a main
// window the function returns after the question.
void ReportDialogFailure(const QString& name, QWidget* window) {
  QWidget* owner = window ? window->window() : nullptr;
  // Qt reports no error number for a window that could not be made.
  const QString text =
      QString::asprintf(
          "Could not load %s Dialog.  Error ID: WM-%d.  The window could not be created.  Tavro "
          "will do an orderly shutdown when you press Enter.",
          name.toLatin1().constData(), 0);
  ShowMessageBox(owner, Alarm::Note, QMessageBox::Warning, QStringLiteral("Tavro Error"), text);
  OfferToSaveOptions(owner);
  if (MainWindow* main = MainWindow::Instance()) main->ShutDownAfterFailure();
}

std::optional<QColor> ColorFromIndex(std::int32_t index) {
  static const QColor kColors[] = {
      QColor(255, 255, 255),  // -2 white
      QColor(0, 0, 0),        // -1 black
      QColor(255, 255, 255),  // 0 background
      QColor(0, 0, 255),      // 1 blue
      QColor(255, 0, 0),      // 2 red
      QColor(255, 0, 255),    // 3 pink
      QColor(0, 255, 0),      // 4 green
      QColor(0, 255, 255),    // 5 cyan
      QColor(255, 255, 0),    // 6 yellow
      QColor(0, 0, 0),        // 7 neutral
      QColor(128, 128, 128),  // 8 dark gray
      QColor(0, 0, 128),      // 9 dark blue
      QColor(128, 0, 0),      // 10 dark red
      QColor(128, 0, 128),    // 11 dark pink
      QColor(0, 128, 0),      // 12 dark green
      QColor(0, 128, 128),    // 13 dark cyan
      QColor(128, 128, 0),    // 14 brown
      QColor(204, 204, 204),  // 15 pale gray
  };
  if (index < -2 || index > 15) return std::nullopt;
  // The table starts at index -2, hence the shift: -2 reads slot 0, blue (1) reads slot 3 and 15
  // reads the last slot, 17.
  return kColors[index + 2];
}

void ApplyListColors(QWidget* control) {
  const Colors& colors = Options().colors;
  ApplyColors(control, colors.listForeground, colors.listBackground, colors.listHiliteForeground,
              colors.listHiliteBackground);
}

void ApplyMessageColors(QWidget* control) {
  const Colors& colors = Options().colors;
  ApplyColors(control, colors.messageForeground, colors.messageBackground,
              colors.messageHiliteForeground, colors.messageHiliteBackground);
}

// Reads "size.face", split at the first dot, so the face may itself contain dots: "12.Helv" gives
// 12 points and the system's sans-serif font. A missing size, dot or face, a non-digit in the
// size, or a size of zero gives nullopt.
std::optional<QFont> FontFromNameSize(const std::string& nameSize) {
  const std::size_t dot = nameSize.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == nameSize.size()) return std::nullopt;
  int points = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    // The limit is tested before the next digit is added, so four digits pass (up to 9999) and a
    // fifth significant digit is refused long before int could overflow.
    if (nameSize[i] < '0' || nameSize[i] > '9' || points > 999) return std::nullopt;
    points = points * 10 + (nameSize[i] - '0');
  }
  if (points == 0) return std::nullopt;
  const std::string face = nameSize.substr(dot + 1);
  QFont font = face == kSansSerifFace ? SansSerifFont() : QFont(QString::fromStdString(face));
  font.setPointSize(points);
  return font;
}

std::string NameSizeFromFont(const QFont& font) {
  // pointSize() is -1 for a font sized in pixels; the floor of 1 keeps the string readable by
  // FontFromNameSize, which refuses zero and a minus sign.
  const int points = std::max(1, font.pointSize());
  return std::to_string(points) + "." + font.family().toStdString();
}

QFont FontFromAttributes(const FontAttributes& attributes) {
  // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
  // still read within bounds.
  const std::size_t length =
      strnlen(attributes.faceName, sizeof attributes.faceName);
  QFont font(QString::fromUtf8(attributes.faceName, static_cast<int>(length)));
  // The record's height is taken as a pixel size, matching what AttributesFromFont stores; zero or
  // less leaves Qt's default size.
  if (attributes.maxBaselineExt > 0) font.setPixelSize(attributes.maxBaselineExt);
  font.setItalic(attributes.selection & kFontItalic);
  font.setUnderline(attributes.selection & kFontUnderscore);
  font.setStrikeOut(attributes.selection & kFontStrikeout);
  font.setBold(attributes.selection & kFontBold);
  return font;
}

FontAttributes AttributesFromFont(const QFont& font) {
  FontAttributes attributes;
  attributes.recordLength = static_cast<std::uint16_t>(kFontAttributesSize);
  // Cuts the UTF-8 name to one byte less than the field, so the copy cannot run past it.
  const QByteArray face = font.family().toUtf8().left(sizeof attributes.faceName - 1);
  std::memcpy(attributes.faceName, face.constData(), static_cast<std::size_t>(face.size()));
  // QFontInfo gives the pixel size of the font actually in use, even when the font was set in
  // points and its own pixelSize() would be -1.
  attributes.maxBaselineExt = QFontInfo(font).pixelSize();
  if (font.italic()) attributes.selection |= kFontItalic;
  if (font.underline()) attributes.selection |= kFontUnderscore;
  if (font.strikeOut()) attributes.selection |= kFontStrikeout;
  if (font.bold()) attributes.selection |= kFontBold;
  return attributes;
}

void ApplyListFont(QWidget* control, const std::string* nameSize) {
  if (!control) return;
  // A null nameSize means the list font from the options; a string that cannot be parsed leaves
  // the control's font alone.
  if (auto font = FontFromNameSize(nameSize ? *nameSize : Options().listBoxFont)) {
    control->setFont(*font);
  }
}

void ApplyMessageFont(QWidget* control) {
  if (!control) return;
  // A record length of zero means no message font has been chosen. AttributesFromFont fills the
  // length in, so a record made there takes this branch.
  if (Options().messageFont.recordLength != 0) {
    control->setFont(FontFromAttributes(Options().messageFont));
    return;
  }
  // Messages are 80-column text with boxes, tables and pictures drawn in
  // characters: without a chosen font they keep their columns.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFont application = QApplication::font();
  // A font holds its size in points or in pixels and reports -1 for the other, so both are tried
  // to give the fixed font the application's size.
  if (application.pointSizeF() > 0) {
    fixed.setPointSizeF(application.pointSizeF());
  } else if (application.pixelSize() > 0) {
    fixed.setPixelSize(application.pixelSize());
  }
  control->setFont(fixed);
}

void SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

// A control without an id yields 0, so a range that includes 0 in ShowControls also takes in
// unnumbered children.
int ControlId(const QWidget* control) { return control->property(kControlIdProperty).toInt(); }

// Shows or hides the controls whose ids lie from firstId to lastId, both included. findChildren
// also searches nested widgets, and its order need not follow the ids, hence the sort.
void ShowControls(QWidget* dialog, bool show, int firstId, int lastId) {
  if (!dialog) return;
  QList<QWidget*> controls;
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    const int id = ControlId(child);
    if (id >= firstId && id <= lastId) controls.append(child);
  }
  std::stable_sort(controls.begin(), controls.end(),
                   [](QWidget* a, QWidget* b) { return ControlId(a) < ControlId(b); });
  // One repaint for the whole range, not one per control.
  dialog->setUpdatesEnabled(false);
  if (show) {
    for (QWidget* control : controls) {
      control->show();
      // Lowering in ascending order puts the highest id at the bottom: among siblings 101, 102 and
      // 103, 101 ends up on top.
      control->lower();
    }
  } else {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) (*it)->hide();
  }
  dialog->setUpdatesEnabled(true);
}

// Inserts at a given row, or at the sorted place when indexOrSort is one of the two sort values,
// and returns the row used. The sorted search expects a list already in that order.
int InsertItemWithHandle(QListWidget* list, int indexOrSort, const QString& text,
                         const QVariant& handle) {
  int row = indexOrSort;
  if (indexOrSort == kInsertSortAscending || indexOrSort == kInsertSortDescending) {
    const bool ascending = indexOrSort == kInsertSortAscending;
    row = 0;
    while (row < list->count()) {
      const int order = QString::compare(text, list->item(row)->text(), Qt::CaseInsensitive);
      // Equal texts do not stop the search, so a new item lands after its equals: "b" put
      // ascending into a, B, c passes B and gets row 2.
      if (ascending ? order < 0 : order > 0) break;
      ++row;
    }
  } else if (indexOrSort < 0 || indexOrSort > list->count()) {
    // A row outside the list appends the item.
    row = list->count();
  }
  auto* item = new QListWidgetItem(text);
  // The handle travels with the item under Qt::UserRole, where ItemHandle reads it back; the list
  // owns the item once it is inserted.
  item->setData(Qt::UserRole, handle);
  list->insertItem(row, item);
  return row;
}

QVariant ItemHandle(const QListWidget* list, int row) {
  // item() returns null for a row outside the list, which gives the caller an invalid QVariant.
  const QListWidgetItem* item = list->item(row);
  return item ? item->data(Qt::UserRole) : QVariant();
}

// Draws a bevel two pixels thick just inside the rectangle, light at the top and left, dark at the
// bottom and right. QRect's right() is left + width - 1, so a 10 by 10 rectangle at 0,0 gets its
// outer lines at 0 and 9 and its inner ones at 1 and 8. Swapping the colours makes it look sunken.
void DrawFrame(QPainter& painter, const QRect& rectangle, const QColor& light, const QColor& dark) {
  const int left = rectangle.left(), top = rectangle.top();
  const int right = rectangle.right(), bottom = rectangle.bottom();
  painter.save();
  painter.setPen(light);
  painter.drawLine(left, bottom, left, top);
  painter.drawLine(left, top, right, top);
  painter.drawLine(right - 1, top + 1, left + 1, top + 1);
  painter.drawLine(left + 1, top + 1, left + 1, bottom - 1);
  // The dark lines come second and take over shared corners: the outer top right and, on the inner
  // ring, top right and bottom left. The outer bottom line starts at left + 1, so that corner
  // stays light.
  painter.setPen(dark);
  painter.drawLine(left + 1, bottom - 1, right - 1, bottom - 1);
  painter.drawLine(right - 1, bottom - 1, right - 1, top + 1);
  painter.drawLine(right, top, right, bottom);
  painter.drawLine(right, bottom, left + 1, bottom);
  painter.restore();
}

}  // namespace tavro
