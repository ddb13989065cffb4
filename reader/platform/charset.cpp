#include "reader/platform/charset.h"

#include <cerrno>
#include <iconv.h>

namespace tavro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (IsOpen()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open fails with (iconv_t)-1
  bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return handle_; }

 private:
  iconv_t handle_;
};

}  // namespace

std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset) {
  const Converter converter(charset);
  if (!converter.IsOpen()) return std::nullopt;
  std::string out;
  // A byte of a single-byte set takes at most 3 bytes of UTF-8; a
  // multi-byte set grows the buffer as it goes.
  out.resize(bytes.size() * 3 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  while (inLeft > 0) {
    char* to = out.data() + written;
    std::size_t outLeft = out.size() - written;
    const std::size_t result = iconv(converter.Handle(), &in, &inLeft, &to, &outLeft);
    written = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (errno == EILSEQ || errno == EINVAL) {
      // Undefined in the set, or a sequence cut by the end: one byte stands
      // for one character that cannot be shown.
      if (out.size() - written < kReplacement.size()) out.resize(out.size() * 2);
      out.replace(written, kReplacement.size(), kReplacement);
      written += kReplacement.size();
      ++in;
      --inLeft;
    } else {
      break;
    }
  }
  out.resize(written);
  return out;
}

}  // namespace tavro
