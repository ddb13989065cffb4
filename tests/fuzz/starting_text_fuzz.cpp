// The starting texts of an editor session over fuzzed names, headers,
// templates and texts: the quote prefix is " ", up to two initials, "> ";
// the attribution and the quote end in an empty line; a re-edited text is a
// piece of the reply it came from.
//
// Input: flags, the wrap column, the answered header (128 bytes), then the
// attribution template, the name to quote and the text (parts).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "reader/compose/starting_text.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  ProgramOptions options;
  options.preferences.attributeQuotes = input.Flag();
  options.preferences.wrapColumn = static_cast<std::uint16_t>(60 + input.Byte() % 20);
  MessageHeader answered;
  const std::string header = input.Bytes(kBlockSize);
  std::memcpy(answered.bytes, header.data(), header.size());
  options.attribution = input.Part();
  const std::string name = input.Part();
  const std::string text = input.Rest();

  const std::string prefix = MakeQuotePrefix(name);
  FUZZ_CHECK(prefix.size() >= 3 && prefix.size() <= 5 && prefix[0] == ' ' &&
             EndsWith(prefix, "> "));
  for (std::size_t i = 1; i + 2 < prefix.size(); ++i) {
    FUZZ_CHECK(prefix[i] != ' ' && name.substr(0, 25).find(prefix[i]) != std::string::npos);
  }

  std::string attribution;
  WriteAttribution(attribution, answered, HeaderFields(answered), options);
  FUZZ_CHECK(attribution.empty() ==
             (!options.preferences.attributeQuotes || options.attribution.empty()));
  FUZZ_CHECK(attribution.empty() || EndsWith(attribution, "\n\n"));

  std::string quoted;
  WriteQuotedText(quoted, text, prefix, options);
  FUZZ_CHECK(EndsWith(quoted, "\n\n"));
  BeginsWithNetAddressLine(text, "From: ");

  std::string reEdit;
  WriteReEditText(reEdit, text, name);
  FUZZ_CHECK(text.find(reEdit) != std::string::npos);
  return 0;
}
