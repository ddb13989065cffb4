#include "unarchiver/kivex_handoff.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace tavro::unarchiver {
namespace {

constexpr const char* kKivex = "kivex";

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> LocateKivex() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    const std::string own(self, static_cast<std::size_t>(length));
    const std::string beside = own.substr(0, own.rfind('/') + 1) + kKivex;
    if (IsExecutableFile(beside)) return beside;
  }
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t colon = std::min(directories.find(':', start), directories.size());
    const std::string directory = directories.substr(start, colon - start);
    start = colon + 1;
    if (directory.empty()) continue;
    const std::string candidate = directory + "/" + kKivex;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

void HandToKivex(const std::vector<std::string>& args) {
  const auto kivex = LocateKivex();
  if (!kivex) return;
  std::vector<char*> argv{const_cast<char*>(kKivex)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(kivex->c_str(), argv.data());
}

}  // namespace tavro::unarchiver
