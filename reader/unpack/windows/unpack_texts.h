// What unpacking says when a file cannot be used, in the user's terms: the
// core reports the reason, these texts word it.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "reader/unpack/packet_scan.h"
#include "reader/unpack/unpack_request.h"

namespace tavro {

// Why a file of the inbound directory is no packet, as a clause ("the file
// is empty").
QString NotPacketText(NotPacketReason reason);

// "Cannot unpack file 'X'!" with why: no usable unarchiver is set up for
// the packet's kind, or it is of no kind the reader knows.
QString CannotUnpackText(const std::string& path, ArchiverKind kind);

// The notice of a failed unpack: "Error unpacking QWK packet into 'X'!",
// then what went wrong, naming the file, the limit passed, the unsafe
// name (escaped) or how the unarchiver ended.
QString UnpackFailureText(const UnpackOutcome& outcome);

}  // namespace tavro
