#include "reader/browse/icon_file.h"

#include <cstdio>

#include "reader/files/control_file.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 12;
constexpr std::size_t kArrayHeaderSize = 14;

// Bounds-checked little-endian view of the file's bytes.
class Bytes {
 public:
  explicit Bytes(const std::string& data) : data_(data) {}
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint32_t U16(std::size_t offset) const {
    return static_cast<unsigned char>(data_[offset]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data_[offset + 1])) << 8;
  }
  std::uint32_t U32(std::size_t offset) const { return U16(offset) | U16(offset + 2) << 16; }
  unsigned char At(std::size_t offset) const { return static_cast<unsigned char>(data_[offset]); }
  bool TypeIs(std::size_t offset, const char* type) const {
    return Has(offset, 2) && data_[offset] == type[0] && data_[offset + 1] == type[1];
  }

 private:
  const std::string& data_;
};

// One bitmap of the file: its information header and its bits.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::size_t colorTable = 0;  // offset of the colour table
  std::size_t bits = 0;        // offset of the first (bottom) row
  std::size_t stride = 0;
};

// The file header at `header`: the bitmap it describes, checked against the file.
std::optional<Bitmap> ReadBitmap(const Bytes& bytes, std::size_t header) {
  if (!bytes.Has(header, kFileHeaderSize + kInfoHeaderSize)) return std::nullopt;
  if (bytes.U32(header + kFileHeaderSize) < kInfoHeaderSize) return std::nullopt;
  Bitmap bitmap;
  bitmap.width = static_cast<int>(bytes.U16(header + 18));
  bitmap.height = static_cast<int>(bytes.U16(header + 20));
  bitmap.bitsPerPixel = static_cast<int>(bytes.U16(header + 24));
  if (bytes.U16(header + 22) != 1) return std::nullopt;
  switch (bitmap.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
      break;
    default:
      return std::nullopt;
  }
  if (bitmap.width == 0 || bitmap.height == 0) return std::nullopt;
  bitmap.colorTable = header + kFileHeaderSize + kInfoHeaderSize;
  const std::size_t colors = bitmap.bitsPerPixel == 24 ? 0 : std::size_t{1} << bitmap.bitsPerPixel;
  if (!bytes.Has(bitmap.colorTable, 3 * colors)) return std::nullopt;
  bitmap.bits = bytes.U32(header + 10);
  bitmap.stride =
      (static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.bitsPerPixel) +
       31) /
      32 * 4;
  if (!bytes.Has(bitmap.bits, bitmap.stride * static_cast<std::size_t>(bitmap.height))) {
    return std::nullopt;
  }
  return bitmap;
}

// Palette index or 24-bit colour of pixel (x, row), rows counted from the bottom.
std::uint32_t Pixel(const Bytes& bytes, const Bitmap& bitmap, int x, int row) {
  const std::size_t line = bitmap.bits + bitmap.stride * static_cast<std::size_t>(row);
  const auto ux = static_cast<std::size_t>(x);
  switch (bitmap.bitsPerPixel) {
    case 1:
      return (bytes.At(line + ux / 8) >> (7 - ux % 8)) & 1;
    case 4:
      return (bytes.At(line + ux / 2) >> (ux % 2 ? 0 : 4)) & 0xF;
    case 8:
      return bytes.At(line + ux);
    default: {
      const std::size_t p = line + ux * 3;  // blue, green, red
      return 0xFF000000u | bytes.At(p + 2) << 16 | bytes.At(p + 1) << 8 | bytes.At(p);
    }
  }
}

std::uint32_t Color(const Bytes& bytes, const Bitmap& bitmap, int x, int row) {
  const std::uint32_t value = Pixel(bytes, bitmap, x, row);
  if (bitmap.bitsPerPixel == 24) return value;
  const std::size_t entry = bitmap.colorTable + 3 * value;  // blue, green, red
  return 0xFF000000u | bytes.At(entry + 2) << 16 | bytes.At(entry + 1) << 8 | bytes.At(entry);
}

// The mask bitmap is twice the icon's height: the AND mask in its bottom
// half, the XOR mask on top. AND 1 lets the background through (XOR 1
// would invert it, which a picture cannot do: it shows as black).
std::optional<IconImage> MakeIcon(const Bytes& bytes, std::size_t maskHeader,
                                  const Bitmap* colorBitmap) {
  const auto mask = ReadBitmap(bytes, maskHeader);
  if (!mask || mask->bitsPerPixel != 1 || mask->height % 2 != 0) return std::nullopt;
  IconImage icon;
  icon.width = mask->width;
  icon.height = mask->height / 2;
  icon.hotSpotX = static_cast<int>(bytes.U16(maskHeader + 6));
  icon.hotSpotY = icon.height - 1 - static_cast<int>(bytes.U16(maskHeader + 8));
  if (colorBitmap && (colorBitmap->width < icon.width || colorBitmap->height < icon.height)) {
    return std::nullopt;
  }
  icon.pixels.resize(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
  for (int row = 0; row < icon.height; ++row) {
    for (int x = 0; x < icon.width; ++x) {
      const bool andBit = Pixel(bytes, *mask, x, row) != 0;
      const bool xorBit = Pixel(bytes, *mask, x, row + icon.height) != 0;
      std::uint32_t argb;
      if (andBit) {
        argb = xorBit ? 0xFF000000u : 0x00000000u;
      } else if (colorBitmap) {
        argb = Color(bytes, *colorBitmap, x, row);
      } else {
        argb = xorBit ? 0xFFFFFFFFu : 0xFF000000u;
      }
      const int top = icon.height - 1 - row;
      icon.pixels[static_cast<std::size_t>(top) * static_cast<std::size_t>(icon.width) +
                  static_cast<std::size_t>(x)] = argb;
    }
  }
  return icon;
}

std::optional<IconImage> MakeColorIcon(const Bytes& bytes, std::size_t maskHeader) {
  const auto mask = ReadBitmap(bytes, maskHeader);
  if (!mask) return std::nullopt;
  const std::size_t colorHeader =
      maskHeader + kFileHeaderSize + kInfoHeaderSize + 3 * (std::size_t{1} << mask->bitsPerPixel);
  const auto color = ReadBitmap(bytes, colorHeader);
  if (!color) return std::nullopt;
  return MakeIcon(bytes, maskHeader, &*color);
}

// The embedded header of the array record to use, or nullopt.
std::optional<std::size_t> ChooseArrayImage(const Bytes& bytes, int screenWidth, int screenHeight) {
  std::optional<std::size_t> independent;
  std::size_t record = 0;
  // Each record must lie further on than the last, so the walk ends.
  while (bytes.TypeIs(record, "BA")) {
    if (!bytes.Has(record, kArrayHeaderSize)) return std::nullopt;
    const auto width = static_cast<int>(bytes.U16(record + 10));
    const auto height = static_cast<int>(bytes.U16(record + 12));
    const std::size_t image = record + kArrayHeaderSize;
    if (width == screenWidth && height == screenHeight) return image;
    if (width == 0 && height == 0) independent = image;
    const std::size_t next = bytes.U32(record + 6);
    if (next == 0 || next <= record) break;
    record = next;
  }
  return independent;
}

}  // namespace

std::string BbsIconFileName(const std::string& directory) {
  return JoinPath(kIconDirectory, directory + ".ico");
}

std::string ConferenceIconFileName(const std::string& directory, ConferenceSelector conference) {
  if (conference == kPersonalSelector) return JoinPath(kIconDirectory, directory + ".PER");
  if (conference == kRepliesSelector) return JoinPath(kIconDirectory, directory + ".ANS");
  char extension[16];
  std::snprintf(extension, sizeof extension, ".%03u", SelectorNumber(conference));
  return JoinPath(kIconDirectory, directory + extension);
}

std::optional<IconImage> DecodeIconFile(const std::string& contents, int screenWidth,
                                        int screenHeight) {
  if (contents.size() >= kMaxIconFileSize) return std::nullopt;
  const Bytes bytes(contents);
  if (bytes.TypeIs(0, "BA")) {
    const auto image = ChooseArrayImage(bytes, screenWidth, screenHeight);
    if (!image) return std::nullopt;
    if (bytes.TypeIs(*image, "CI") || bytes.TypeIs(*image, "CP")) {
      return MakeColorIcon(bytes, *image);
    }
    if (bytes.TypeIs(*image, "IC") || bytes.TypeIs(*image, "PT")) {
      return MakeIcon(bytes, *image, nullptr);
    }
    return std::nullopt;
  }
  if (bytes.TypeIs(0, "IC") || bytes.TypeIs(0, "PT")) return MakeIcon(bytes, 0, nullptr);
  return std::nullopt;
}

std::optional<IconImage> ReadIconFile(const std::string& fileName, int screenWidth,
                                      int screenHeight) {
  const auto contents = ReadWholeFile(fileName, kMaxIconFileSize - 1);
  if (!contents) return std::nullopt;
  return DecodeIconFile(*contents, screenWidth, screenHeight);
}

}  // namespace tavro
