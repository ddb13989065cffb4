#include "reader/files/network_address.h"

namespace tavro {
namespace {

constexpr std::size_t kLongestAddress = 25;

}  // namespace

bool IsNetAddressLine(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i == rest.size() || rest[i] < '0' || rest[i] > '9') return false;
  const std::string_view address = rest.substr(i);
  if (address.size() > kLongestAddress) return false;
  return address.find_first_not_of("0123456789:/.") == std::string_view::npos;
}

}  // namespace tavro
