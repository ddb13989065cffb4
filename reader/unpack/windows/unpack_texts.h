// What unpacking says when a file cannot be used, in the user's terms: the
// core reports the reason, these texts word it.
#pragma once

#include <QString>

#include "reader/unpack/packet_scan.h"

namespace tavro {

// Why a file of the inbound directory is no packet, as a clause ("the file
// is empty").
QString NotPacketText(NotPacketReason reason);

}  // namespace tavro
