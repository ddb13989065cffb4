// Small helpers every window of the reader uses: texts, message boxes, the
// dialog-failure report, colours and fonts from the settings, control ids,
// list items with handles and the raised frames around control groups.
#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>

#include "reader/settings/program_options.h"

class QListWidget;
class QPainter;
class QRect;
class QWidget;

namespace tavro {

// A string table text for display.
QString StringText(std::uint16_t id);
// A menu or button text whose "~" marks the mnemonic.
QString MenuText(const std::string& text);

enum class Alarm { None, Note, Warning, Error };
void SoundAlarm(Alarm alarm);

// A modal message box owned by `owner` (none: the application), sounding
// `alarm` first. Returns the button chosen.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, Alarm alarm, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton =
                                               QMessageBox::NoButton);

// Saves the options; on failure the error sound and string 38. True when saved.
bool SaveOptionsOrReport(QWidget* owner);
// The question asked when the options have changed; Yes saves them.
void OfferToSaveOptions(QWidget* owner);

// Reports that the window `name` could not be created, then offers to save
// changed options. The caller gives up the window; the reader then ends
// (ReportDialogFailure quits the event loop, as its message announces).
// `window` is the window that wanted it; its window owns the boxes.
void ReportDialogFailure(const QString& name, QWidget* window);

// The colour of one of the 18 colour indexes (-2 .. 15); none for others.
std::optional<QColor> ColorFromIndex(std::int32_t index);
// Foreground, background, highlight foreground and highlight background
// from the list colours or the message colours of the settings.
void ApplyListColors(QWidget* control);
void ApplyMessageColors(QWidget* control);

// "8.Helv": point size, dot, face; "Helv" stands for the system sans-serif
// font. None for a text of another form.
std::optional<QFont> FontFromNameSize(const std::string& nameSize);
std::string NameSizeFromFont(const QFont& font);
// The message font record: face name, pixel height in maxBaselineExt,
// italic, underscore, strikeout and bold in the selection flags.
QFont FontFromAttributes(const FontAttributes& attributes);
FontAttributes AttributesFromFont(const QFont& font);
// The list font (default the setting listBoxFont); a name of another form
// leaves the control's font alone.
void ApplyListFont(QWidget* control, const std::string* nameSize = nullptr);
// The chosen message font; with none chosen (the all-zero record) the
// system's fixed-width font at the size of the application font.
void ApplyMessageFont(QWidget* control);

// The resource id of a control, as the help table and ShowControls name it.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when none
// Shows or hides the controls of `dialog` whose ids lie in first .. last.
void ShowControls(QWidget* dialog, bool show, int firstId, int lastId);

constexpr int kInsertEnd = -1;
constexpr int kInsertSortAscending = -2;
constexpr int kInsertSortDescending = -3;
// Inserts `text` at `indexOrSort` (an index or one of the codes above;
// sorted insertion ignores case) with `handle` on the item; returns its row.
int InsertItemWithHandle(QListWidget* list, int indexOrSort, const QString& text,
                         const QVariant& handle);
QVariant ItemHandle(const QListWidget* list, int row);

// A two-pixel frame: `light` on the left and top edges, `dark` on the
// right and bottom ones. White and dark gray give a raised frame.
void DrawFrame(QPainter& painter, const QRect& rectangle, const QColor& light, const QColor& dark);

}  // namespace tavro
