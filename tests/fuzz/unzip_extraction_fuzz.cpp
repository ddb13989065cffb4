// tavro-unzip's extraction over fuzzed zip files: hostile central
// directories, overlapping members, sizes that lie, zip64 fields. Whatever
// the bytes, it ends, writes only below the output directory, makes no
// link, and writes no more than the directory states.
//
// Input: the zip file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "reader/unpack/zip_directory.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/temp_dir.h"
#include "unarchiver/extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using namespace tavro;
  const std::string directory = fuzz::FreshDirectory("unzip");
  const std::string zip = directory + "/P.QWK", out = directory + "/out";
  FUZZ_CHECK(testsupport::WriteFileBytes(zip, std::string(reinterpret_cast<const char*>(data), size)));
  std::error_code error;
  FUZZ_CHECK(fs::create_directory(out, error));

  unarchiver::UnzipCommandLine line;
  line.overwrite = line.ignoreCase = line.quiet = true;
  line.zipName = zip;
  line.outputDirectory = out;
  static std::FILE* const discard = std::fopen("/dev/null", "w");
  FUZZ_CHECK(discard != nullptr);
  unarchiver::Extract(line, discard, discard);

  std::uint64_t stated = 0;
  if (const auto entries = ReadZipDirectory(zip)) {
    for (const ZipEntry& entry : *entries) stated += entry.size;
  }
  std::uint64_t written = 0;
  for (auto it = fs::recursive_directory_iterator(directory, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    FUZZ_CHECK(!it->is_symlink());
    FUZZ_CHECK(path == zip || path == out || path.string().rfind(out + "/", 0) == 0);
    if (it->is_regular_file() && path != zip) written += it->file_size();
  }
  FUZZ_CHECK(!error);
  FUZZ_CHECK(written <= stated);
  return 0;
}
