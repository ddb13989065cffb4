// The profile store over a fuzzed profile text: the reader's settings load
// from it; what is saved loads back the same; and writes change the lines
// of their keys alone (or add lines), every other line keeping its bytes
// and its line end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/settings/profile_store.h"
#include "reader/settings/settings_io.h"
#include "tests/fuzz/fuzz_check.h"

namespace tavro {
namespace {

// The lines of a text, each with its end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t next = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

// `after` is `before` kept, or given its missing last line end.
bool SameLine(std::string_view before, std::string_view after, bool lastOfBefore) {
  if (before == after) return true;
  if (!lastOfBefore || (!before.empty() && before.back() == '\n')) return false;
  if (after.compare(0, before.size(), before) != 0) return false;
  const std::string_view added = after.substr(before.size());
  return added == "\n" || added == "\r\n";
}

// `after` holds the lines of `before` but for at most `changed` of them in
// one place, where it may hold up to `inserted` lines more.
bool KeepsOtherLines(const std::string& before, const std::string& after, std::size_t changed,
                     std::size_t inserted) {
  const std::vector<std::string_view> b = Lines(before), a = Lines(after);
  std::size_t head = 0;
  while (head < b.size() && head < a.size() && SameLine(b[head], a[head], head + 1 == b.size()))
    ++head;
  std::size_t tail = 0;
  while (tail < b.size() - head && tail < a.size() - head &&
         SameLine(b[b.size() - 1 - tail], a[a.size() - 1 - tail], tail == 0))
    ++tail;
  const std::size_t lost = b.size() - head - tail;
  const std::size_t gained = a.size() - head - tail;
  return lost <= changed && gained <= lost + inserted;
}

// Every field that a save writes or a load reads, encoded.
std::string Snapshot(const ProgramOptions& o) {
  std::string out = std::to_string(static_cast<unsigned>(o.editorSessionType)) + '\0' + o.editorPath + '\0';
  for (const std::string* text : {&o.inboundPath, &o.outboundPath, &o.zipCommand, &o.unzipCommand,
                                  &o.lzhCommand, &o.arcCommand, &o.arjCommand, &o.zooCommand,
                                  &o.listBoxFont, &o.attribution, &o.profilePath})
    out += *text + '\0';
  const auto add = [&out](const auto& bytes) { out.append(bytes.begin(), bytes.end()); };
  add(EncodeColors(o.colors));
  add(EncodePreferences(o.preferences));
  add(EncodePrefs2(o.prefs2));
  for (const WindowPlacement* placement :
       {&o.mainWindowPos, &o.bbsWindowPos, &o.readMsgPos, &o.winListPos, &o.gotoPos})
    add(EncodePlacement(*placement));
  add(EncodeSortOrder(o.defaultSort));
  add(EncodeFontAttributes(o.messageFont));
  add(EncodeUint32(o.lastTagNo));
  return out;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string original(reinterpret_cast<const char*>(data), size);
  ProfileText store(original);
  Options() = DefaultProgramOptions();
  FUZZ_CHECK(LoadProgramOptions("tavro", store));
  // The load adds "GotoVert" when it holds no block.
  FUZZ_CHECK(KeepsOtherLines(original, store.Text(), 1, 2));

  FUZZ_CHECK(SaveProgramOptions(store));
  const std::string saved = Snapshot(Options());
  Options() = DefaultProgramOptions();
  FUZZ_CHECK(LoadProgramOptions("tavro", store));
  FUZZ_CHECK(Snapshot(Options()) == saved);

  // A value changed, then a key added: the other lines stay.
  std::string before = store.Text();
  std::optional<std::string> zip;
  {
    Profile profile;
    FUZZ_CHECK(profile.Open(store));
    zip = profile.QueryString(kApplicationName, "Zip");
    FUZZ_CHECK(zip.has_value());
    zip = zip->substr(0, kProfileStringLength - 1) + "x";
    profile.WriteString(kApplicationName, "Zip", *zip);
    FUZZ_CHECK(profile.Close());
  }
  FUZZ_CHECK(KeepsOtherLines(before, store.Text(), 1, 0));
  before = store.Text();
  Profile profile;
  FUZZ_CHECK(profile.Open(store));
  const bool absent =
      !profile.QueryString("fuzz", "added") && !profile.QueryData("fuzz", "added", 1);
  profile.WriteData("fuzz", "added", "\x01", 1);
  FUZZ_CHECK(profile.QueryString(kApplicationName, "Zip") == zip);
  FUZZ_CHECK(profile.Close());
  if (absent) FUZZ_CHECK(KeepsOtherLines(before, store.Text(), 0, 2));
  return 0;
}
