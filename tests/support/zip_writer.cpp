#include "tests/support/zip_writer.h"

#include <array>
#include <utility>

namespace tavro::testsupport {
namespace {

constexpr std::uint64_t kZip64From = 0xFFFFFFFF;

std::string Le64(std::uint64_t value) { return Le32(value & 0xFFFFFFFF) + Le32(value >> 32); }

const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t CrcOfBytes(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes)
    crc = CrcTable()[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Feeding a zero byte to the CRC register is linear over GF(2): as a 32 x
// 32 bit matrix (one column per register bit) it can be raised to the
// count by squaring, so gigabytes of zeros cost microseconds.
using Matrix = std::array<std::uint32_t, 32>;

std::uint32_t Apply(const Matrix& m, std::uint32_t v) {
  std::uint32_t result = 0;
  for (int i = 0; v != 0; ++i, v >>= 1) {
    if (v & 1) result ^= m[i];
  }
  return result;
}

std::uint32_t CrcOfZeros(std::uint64_t count) {
  Matrix step;
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t bit = 1u << i;
    step[i] = CrcTable()[bit & 0xFF] ^ (bit >> 8);
  }
  std::uint32_t crc = 0xFFFFFFFF;
  for (; count != 0; count >>= 1) {
    if (count & 1) crc = Apply(step, crc);
    Matrix squared;
    for (int i = 0; i < 32; ++i) squared[i] = Apply(step, step[i]);
    step = squared;
  }
  return ~crc;
}

// Deflate's bits: fields start at the low bit, Huffman codes at their
// first (high) bit.
class BitWriter {
 public:
  void Field(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // `count` zero bits, whole bytes at a time once aligned.
  void Zeros(std::uint64_t count) {
    while (count > 0 && used_ != 0) {
      Bit(0);
      --count;
    }
    out_.append(static_cast<std::size_t>(count / 8), '\0');
    for (count %= 8; count > 0; --count) Bit(0);
  }
  std::string Finish() {
    if (used_ != 0) out_.push_back(static_cast<char>(pending_));
    used_ = 0;
    return out_;
  }

 private:
  void Bit(std::uint32_t bit) {
    pending_ |= bit << used_;
    if (++used_ == 8) {
      out_.push_back(static_cast<char>(pending_));
      pending_ = 0;
      used_ = 0;
    }
  }
  std::string out_;
  std::uint32_t pending_ = 0;
  int used_ = 0;
};

// One dynamic block whose codes know three symbols: literal 0 and the end
// (2 bits each), and length 258 (1 bit) with the one distance 1 (1 bit).
// After one literal zero, every further 258 zeros cost 2 bits, all of them
// zero.
std::string DeflatedZeros(std::uint64_t count) {
  BitWriter bits;
  bits.Field(1, 1);   // the last block
  bits.Field(2, 2);   // dynamic codes
  bits.Field(29, 5);  // 286 literal/length codes
  bits.Field(0, 5);   // 1 distance code
  bits.Field(14, 4);  // 18 code length codes
  // Code lengths in the format's order 16, 17, 18, 0, 8, ..., 2, 14, 1:
  // symbol 18 (a run of zeros) 1 bit, symbols 1 and 2 two bits each.
  const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  for (const int symbol : order)
    bits.Field(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
  const auto length2 = [&] { bits.Code(3, 2); };
  const auto length1 = [&] { bits.Code(2, 2); };
  const auto zeroRun = [&](int run) {
    bits.Code(0, 1);
    bits.Field(static_cast<std::uint32_t>(run - 11), 7);
  };
  length2();        // literal 0
  zeroRun(138);     // literals 1-138
  zeroRun(117);     // literals 139-255
  length2();        // 256, the end
  zeroRun(28);      // lengths 257-284
  length1();        // 285, length 258
  length1();        // distance 1
  bits.Code(2, 2);  // literal 0
  const std::uint64_t runs = (count - 1) / 258;
  bits.Zeros(runs * 2);
  for (std::uint64_t i = 0; i < (count - 1) % 258; ++i) bits.Code(2, 2);
  bits.Code(3, 2);  // the end
  return bits.Finish();
}

}  // namespace

std::string Le16(std::uint64_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
std::string Le32(std::uint64_t value) {
  return Le16(value & 0xFFFF) + Le16((value >> 16) & 0xFFFF);
}

ZipMember::ZipMember(std::string name, std::string bytes)
    : name(std::move(name)), bytes(std::move(bytes)) {}

ZipMember ZipMember::Zeros(std::string name, std::uint64_t count,
                           std::optional<std::uint64_t> stated) {
  ZipMember member(std::move(name), std::string());
  member.zeros = count;
  member.statedSize = stated;
  return member;
}

std::string ZipBytes(const std::vector<ZipMember>& members, const std::string& comment) {
  std::string local, central;
  for (const ZipMember& m : members) {
    const bool deflated = m.zeros > 0;
    const std::string data = deflated ? DeflatedZeros(m.zeros) : m.bytes;
    const std::uint64_t size = deflated ? m.zeros : m.bytes.size();
    const std::uint64_t stated = m.statedSize.value_or(size);
    const std::uint32_t crc = deflated ? CrcOfZeros(m.zeros) : CrcOfBytes(m.bytes);
    const bool zip64 = m.zip64 || stated >= kZip64From;
    const std::string version = Le16(zip64 ? 45 : 20);
    const std::string method = Le16(deflated ? 8 : 0);
    const std::string head = Le16(0) + method + Le16(0) + Le16(0x21) + Le32(crc);
    const std::string localExtra =
        zip64 ? Le16(1) + Le16(16) + Le64(stated) + Le64(data.size()) : "";
    const std::size_t offset = local.size();
    const std::string centralExtra =
        m.zip64 ? Le16(1) + Le16(24) + Le64(stated) + Le64(data.size()) + Le64(offset)
        : zip64 ? Le16(1) + Le16(8) + Le64(stated)
                : "";
    local += "PK\3\4" + version + head + Le32(zip64 ? kZip64From : data.size()) +
             Le32(zip64 ? kZip64From : stated) + Le16(m.name.size()) + Le16(localExtra.size()) +
             m.name + localExtra + data;
    central += "PK\1\2" + Le16(20) + version + head + Le32(m.zip64 ? kZip64From : data.size()) +
               Le32(zip64 ? kZip64From : stated) + Le16(m.name.size()) + Le16(centralExtra.size()) +
               Le16(0) + Le16(0) + Le16(0) + Le32(0) + Le32(m.zip64 ? kZip64From : offset) +
               m.name + centralExtra;
  }
  return local + central + "PK\5\6" + Le16(0) + Le16(0) + Le16(members.size()) +
         Le16(members.size()) + Le32(central.size()) + Le32(local.size()) + Le16(comment.size()) +
         comment;
}

}  // namespace tavro::testsupport
