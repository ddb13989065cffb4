#include "reader/browse/windows/user_icons.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

QIcon LoadIconFile(const std::string& fileName, const char* fallback) {
  if (!File::Open(fileName, OpenMode::Read).IsOpen()) return BuiltInIcon(fallback);
  QSize screen(0, 0);
  if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
  const std::optional<IconImage> icon = ReadIconFile(fileName, screen.width(), screen.height());
  if (!icon) return QIcon();
  return QIcon(QPixmap::fromImage(ImageFromIcon(*icon)));
}

}  // namespace

QImage ImageFromIcon(const IconImage& icon) {
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  if (image.isNull() || icon.pixels.size() != static_cast<std::size_t>(icon.width) * icon.height) {
    return QImage();
  }
  for (int y = 0; y < icon.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < icon.width; ++x) line[x] = icon.pixels[std::size_t(y) * icon.width + x];
  }
  return image;
}

QIcon BuiltInIcon(const char* name) {
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QIcon LoadBbsIcon(const std::string& directory, const char* fallback) {
  return LoadIconFile(BbsIconFileName(directory), fallback);
}

QIcon LoadConferenceIcon(const std::string& directory, ConferenceSelector conference,
                         const char* fallback) {
  return LoadIconFile(ConferenceIconFileName(directory, conference), fallback);
}

}  // namespace tavro
