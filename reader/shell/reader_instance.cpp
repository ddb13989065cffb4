#include "reader/shell/reader_instance.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavro {
namespace {

constexpr std::string_view kHandOverHeader = "tavro-open\n";
// More packets than this are no hand-over from a command line.
constexpr std::size_t kHandOverCountLimit = 10000;
constexpr int kListenBacklog = 8;

using Clock = std::chrono::steady_clock;

sockaddr_un SocketAddress() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, kReaderSocketName, sizeof address.sun_path - 1);
  return address;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline`; false when time ran out.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::string EncodeHandOver(const std::vector<std::string>& paths) {
  std::string bytes(kHandOverHeader);
  bytes += std::to_string(paths.size()) + "\n";
  for (const std::string& path : paths) {
    bytes += path;
    bytes += '\0';
  }
  return bytes;
}

HandOverParse DecodeHandOver(const std::string& bytes) {
  HandOverParse parse;
  using State = HandOverParse::State;
  const std::size_t header = std::min(bytes.size(), kHandOverHeader.size());
  if (bytes.compare(0, header, kHandOverHeader, 0, header) != 0 || bytes.size() > kHandOverLimit) {
    parse.state = State::Malformed;
    return parse;
  }
  if (bytes.size() == header) return parse;
  const std::size_t countEnd = bytes.find('\n', header);
  if (countEnd == std::string::npos) {
    if (bytes.size() - header > 5) parse.state = State::Malformed;
    return parse;
  }
  const std::string countText = bytes.substr(header, countEnd - header);
  // One spelling per count: no sign, no leading zero.
  if (countText.empty() || countText.size() > 5 || (countText.size() > 1 && countText[0] == '0') ||
      countText.find_first_not_of("0123456789") != std::string::npos) {
    parse.state = State::Malformed;
    return parse;
  }
  const std::size_t count = std::stoul(countText);
  if (count > kHandOverCountLimit) {
    parse.state = State::Malformed;
    return parse;
  }
  std::size_t at = countEnd + 1;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string::npos) return HandOverParse{};
    parse.paths.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  parse.state = at == bytes.size() ? State::Complete : State::Malformed;
  if (parse.state == State::Malformed) parse.paths.clear();
  return parse;
}

int ListenForLaterStarts() {
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0) return -1;
  // The lock says no reader runs here: a socket file is what a killed one left.
  unlink(kReaderSocketName);
  const sockaddr_un address = SocketAddress();
  // The socket file is the user's alone from its first moment; start-up
  // runs this before any other thread exists.
  const mode_t saved = umask(0077);
  const int bound = bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(saved);
  if (bound != 0 || listen(socket.Get(), kListenBacklog) != 0) return -1;
  return socket.Release();
}

bool HandOverToRunningReader(const std::vector<std::string>& paths, int timeoutMilliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.Get() < 0) return false;
  const sockaddr_un address = SocketAddress();
  if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (!WaitFor(socket.Get(), POLLOUT, deadline) ||
        getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      return false;
    }
  }
  const std::string request = EncodeHandOver(paths);
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(socket.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else if (!WaitFor(socket.Get(), POLLOUT, deadline)) {
      return false;
    }
  }
  const std::string expected = kHandOverAnswer;
  std::string answer;
  while (answer.size() < expected.size()) {
    char buffer[16];
    const ssize_t n = recv(socket.Get(), buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      return false;
    } else if (!WaitFor(socket.Get(), POLLIN, deadline)) {
      return false;
    }
  }
  return answer.compare(0, expected.size(), expected) == 0;
}

}  // namespace tavro
