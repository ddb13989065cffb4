// Cuts one fuzz input into the values a harness needs, from the front. Past
// the end every number is 0 and every text empty, so any input is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::fuzz {

// Ends a part of the input; seed files put it between the files they hold.
constexpr std::string_view kPartEnd = "\n--8<--\n";

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  std::uint16_t Word() {  // little-endian
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  bool Flag() { return (Byte() & 1) != 0; }
  // At most `count` bytes.
  std::string Bytes(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return std::string(taken);
  }
  // The bytes up to the next kPartEnd (taken too), or all that are left.
  std::string Part() {
    const std::size_t end = rest_.find(kPartEnd);
    const std::string part(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + kPartEnd.size());
    return part;
  }
  std::string Rest() { return Bytes(rest_.size()); }

 private:
  std::string_view rest_;
};

}  // namespace tavro::fuzz
