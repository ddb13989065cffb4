// What `tavro --help` and `tavro --version` print.
#pragma once

#include <string>

namespace tavro {

// "tavro <version>" and a line feed.
std::string VersionText();
// The command line: every option, the packet arguments and the environment
// variables the reader reads.
std::string UsageText();

}  // namespace tavro
