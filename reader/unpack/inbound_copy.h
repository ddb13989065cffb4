// Bringing a packet from elsewhere (the command line, a drop, the download
// directory) into the inbound directory, where unpacking takes it from.
#pragma once

#include <string>

namespace tavro {

struct InboundCopy {
  std::string fileName;  // its name in the inbound directory; empty on failure
  bool copied = false;   // false: the inbound directory held it already
  int error = 0;         // the system's error number of a failure
};

// Copies `source` into the inbound directory (an empty path: the current
// one) under its own name, unless that directory holds it already: the
// file itself, or a file of the same name (case ignored) with the same
// bytes. Another file holding the name is never replaced: the copy takes
// the first free name of "NAME-2.EXT", "NAME-3.EXT", ... The copy is
// written beside under a hidden name and renamed into place whole, so no
// scan sees half a packet.
InboundCopy CopyIntoInbound(const std::string& source, const std::string& inboundPath);

}  // namespace tavro
