/*
 * Keeps one tagline list in a function-local static, whose load starts on the first call; later
 * calls return the same list.
 */
#include "reader/compose/windows/program_taglines.h"

#include "reader/compose/taglines.h"
#include "reader/settings/program_options.h"
#include "reader/shell/string_table.h"

namespace tavro {
namespace {

struct StartedTaglines {
  StartedTaglines() { list.StartTaglineLoad(GetString(kSampleTaglineText), Options()); }
  TaglineList list;
};

}  // namespace

TaglineList& ProgramTaglines() {
  static StartedTaglines taglines;
  return taglines.list;
}

}  // namespace tavro
