#include "reader/widgets/display_text.h"

#include "reader/platform/cp437.h"
#include "reader/shell/string_table.h"

namespace tavro {

QString StringText(StringId id) { return QString::fromLatin1(GetString(id)); }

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

QString Cp437Display(const std::string& bytes) {
  return QString::fromStdString(Cp437ToUtf8(bytes));
}

std::string Cp437Bytes(const QString& text) { return Utf8ToCp437(text.toStdString()); }

}  // namespace tavro
