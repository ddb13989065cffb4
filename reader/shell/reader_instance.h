// One running reader per home: a later start on the same home hands its
// packets to the running reader through a local socket in the home, and
// the running one brings its window forward.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavro {

// Relative names: both are used with the home as the current directory,
// so a deep home never runs past the socket address's length.
constexpr const char* kHomeLockName = "tavro.lock";
constexpr const char* kReaderSocketName = "tavro.socket";
// How long a later start waits for the running reader's answer.
constexpr int kHandOverWait = 2000;  // milliseconds

// The hand-over: "tavro-open", a line feed, the count of paths in decimal,
// a line feed, and each path ended by a zero byte. The answer is "ok\n".
std::string EncodeHandOver(const std::vector<std::string>& paths);
constexpr const char* kHandOverAnswer = "ok\n";
// A request is never larger than this.
constexpr std::size_t kHandOverLimit = 1 << 20;

struct HandOverParse {
  enum class State { Incomplete, Complete, Malformed } state = State::Incomplete;
  std::vector<std::string> paths;
};
// Reads a request received so far.
HandOverParse DecodeHandOver(const std::string& bytes);

// Only the home's lock holder calls this: any socket file left there by a
// reader that was killed goes, and a listening socket for the user alone
// takes its name. Its descriptor (close-on-exec), or -1.
int ListenForLaterStarts();

// A later start: sends the paths to the reader listening in the current
// directory and waits up to `timeoutMilliseconds` in all for its answer.
// True once the reader has answered.
bool HandOverToRunningReader(const std::vector<std::string>& paths, int timeoutMilliseconds);

}  // namespace tavro
