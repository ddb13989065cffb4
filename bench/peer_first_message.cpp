// One run of packet -> first message shown for the peer reader of the
// comparison row (MultiMail, Debian package multimail), under a
// pseudo-terminal of 132 x 50: `mm PACKET` started with HOME set to a home
// it has set up before, "+" and Enter on its area list (the first area with
// mail after the personal one, as the reader views conference 0), Enter on
// the letter list; the clock stops when the letter's screen has been
// written. tools/first-message-time.sh runs it.
//
//   peer_first_message HOME PACKET   prints the milliseconds
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kGiveUpMilliseconds = 120000;

// What the screen says once each step has been drawn, and the keys that
// take it to the next.
struct Step {
  const char* shown;
  const char* keys;
};
constexpr Step kSteps[] = {
    {"select area", "+\r"},    // the area list
    {"Msg#", "\r"},            // the letter list
    {"F1 or ? - Help", ""},    // the letter
};

// The text of terminal output without its escape sequences, so that a
// phrase split by colour changes is still found.
class ScreenText {
 public:
  void Add(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const char c = bytes[i];
      switch (state_) {
        case State::Text:
          if (c == '\x1b') {
            state_ = State::Escape;
          } else {
            text_ += c;
          }
          break;
        case State::Escape:
          state_ = c == '[' ? State::Csi : c == '(' || c == ')' ? State::Charset : State::Text;
          break;
        case State::Charset:
          state_ = State::Text;
          break;
        case State::Csi:
          if (c >= '@' && c <= '~') state_ = State::Text;
          break;
      }
    }
  }
  // Whether `phrase` was written since the last Forget.
  bool Shows(const char* phrase) const { return text_.find(phrase) != std::string::npos; }
  void Forget() { text_.clear(); }

 private:
  enum class State { Text, Escape, Csi, Charset };
  State state_ = State::Text;
  std::string text_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: peer_first_message HOME PACKET\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 132;
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) return 1;
  if (child == 0) {
    setenv("HOME", argv[1], 1);
    setenv("TERM", "xterm", 1);
    execlp("mm", "mm", argv[2], static_cast<char*>(nullptr));
    _exit(127);
  }
  ScreenText screen;
  std::size_t step = 0;
  long long elapsed = 0;
  bool shown = false;
  char bytes[65536];
  while (!shown) {
    elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    if (elapsed > kGiveUpMilliseconds) break;
    pollfd wait{terminal, POLLIN, 0};
    if (poll(&wait, 1, 100) < 0) break;
    if (!(wait.revents & (POLLIN | POLLHUP))) continue;
    const ssize_t got = read(terminal, bytes, sizeof bytes);
    if (got <= 0) break;
    screen.Add(bytes, static_cast<std::size_t>(got));
    if (!screen.Shows(kSteps[step].shown)) continue;
    if (step + 1 == sizeof kSteps / sizeof kSteps[0]) {
      shown = true;
      break;
    }
    screen.Forget();
    const std::string keys = kSteps[step].keys;
    if (write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
    ++step;
  }
  elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(terminal);
  if (!shown) return 1;
  std::printf("%lld\n", elapsed);
  return 0;
}
