// Where a BBS's reply file lies: the name the REP packet's readers look
// for, and the adoption of one stored under an older, longer name.
#pragma once

#include <string>

namespace tavro {

// The first 8 characters of the id (the ones naming the BBS directory) and
// ".MSG": the name the REP packet's readers look for.
std::string ReplyFileName(const std::string& bbsId);
// The reply file of the BBS in `directory`. A reply file stored under the
// whole of a longer id is renamed to ReplyFileName first, unless a file of
// that name exists already (then the long one is left alone); while that
// rename fails, the long-named file is the reply file.
std::string ReplyFilePath(const std::string& directory, const std::string& bbsId);

}  // namespace tavro
