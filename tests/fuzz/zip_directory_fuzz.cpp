// The zip central-directory check over fuzzed files: every length and
// offset is checked against the file, so any bytes give an answer, and the
// answer ignores the case of the name.
//
// Input: the size looked for (four bytes, little-endian), the name (a
// part), then the zip file.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/files/control_file.h"
#include "reader/unpack/zip_directory.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("packet");
  fuzz::FuzzInput input(data, size);
  const std::uint64_t length = input.Word() | std::uint64_t{input.Word()} << 16;
  const std::string name = input.Part();
  const std::string path = JoinPath(directory, "TESTBBS.REP");
  FUZZ_CHECK(testsupport::WriteFileBytes(path, input.Rest()));

  const bool holds = ZipHoldsFile(path, name, length);
  std::string swapped = name;
  for (char& c : swapped) {
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
  }
  FUZZ_CHECK(ZipHoldsFile(path, swapped, length) == holds);
  // What unpacking reads first: any bytes give an answer, or none.
  ReadZipDirectory(path);
  return 0;
}
