// Icon files from fuzzed bytes, for a screen the input names: an icon that
// decodes has a size and a pixel for each place of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/browse/icon_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavro::fuzz::FuzzInput input(data, size);
  const int screenWidth = input.Word();
  const int screenHeight = input.Word();
  const auto icon = tavro::DecodeIconFile(input.Rest(), screenWidth, screenHeight);
  if (icon) {
    FUZZ_CHECK(icon->width > 0 && icon->height > 0);
    FUZZ_CHECK(icon->pixels.size() ==
               static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height));
  }
  return 0;
}
