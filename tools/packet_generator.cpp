/*
 * Builds a QWK packet of invented messages, with one Random, seeded from the options, behind the
 * varied choices. GeneratePacket fills a ControlSpec, opens a PacketBuilder with it, then makes
 * messages one at a time: conference, date, sender, perhaps a reply target, then text from
 * MakeText, which joins lines from MakeLine. A short history per conference lets a later message
 * answer an earlier one. Every draw moves the shared Random on, so adding, dropping or reordering
 * draws, or resizing a word table, changes what a given seed yields.
 */
#include "tools/packet_generator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/packet_extensions.h"

namespace tavro::packetgen {
namespace {

// splitmix64: the same sequence for a seed on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state steps by a fixed amount, wrapping modulo 2^64, and the mixing below works on a
    // copy of it, so a seed of 0 needs no special case.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough in [low, high].
  unsigned Between(unsigned low, unsigned high) {
    // Needs low <= high and a span that does not wrap to zero, since high - low + 1 is the
    // divisor. Between(40, 79) takes a remainder by 40, giving 0 to 39, and adds 40.
    return low + static_cast<unsigned>(Next() % (high - low + 1));
  }
  // Zero means never: it is tested first, which avoids a division by zero and leaves the sequence
  // where it was. One is always true but still uses up a draw.
  bool OneIn(unsigned n) { return n != 0 && Next() % n == 0; }
  // N comes from the array's type, so a table can grow with no count to update. The result refers
  // into the table itself.
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

const char* const kWords[] = {
    "the",     "and",      "modem",    "board",    "sysop",    "message", "reply",      "file",
    "upload",  "download", "baud",     "door",     "packet",   "offline", "reader",     "echo",
    "network", "node",     "mail",     "net",      "caller",   "ratio",   "weekend",    "night",
    "call",    "line",     "busy",     "signal",   "disk",     "drive",   "memory",     "driver",
    "config",  "batch",    "archive",  "compress", "version",  "release", "bug",        "patch",
    "game",    "score",    "chess",    "weather",  "storm",    "summer",  "winter",     "club",
    "meeting", "pizza",    "coffee",   "friend",   "question", "answer",  "thanks",     "anyone",
    "know",    "think",    "maybe",    "really",   "already",  "tonight", "tomorrow",   "yesterday",
    "about",   "with",     "from",     "that",     "this",     "there",   "would",      "could",
    "should",  "have",     "been",     "will",     "just",     "some",    "more",       "than",
    "when",    "what",     "which",    "because",  "still",    "again",   "never",      "always",
    "printer", "monitor",  "keyboard", "terminal", "screen",   "colour",  "sound",      "card",
    "port",    "serial",   "parallel", "cable",    "update",   "list",    "conference", "topic",
    "post",    "thread"};

// A few words with code page 437 letters and signs, as European callers
// and ASCII artists wrote them.
const char* const kHighWords[] = {"caf\x82",
                                  "na\x8bve",
                                  "M\x81nchen",
                                  "Z\x81rich",
                                  "\x9c"
                                  "5",
                                  "25\xf8"
                                  "C",
                                  "\xab cup",
                                  "r\x82sum\x82",
                                  "Espa\xa4"
                                  "a",
                                  "\xc4\xc4\xc4\xc4",
                                  "\xcd\xcd\xcd\xcd",
                                  "\xfe",
                                  "se\xa4or",
                                  "K\x94ln",
                                  "\xe1"
                                  "eta"};

// MakeText takes quote initials from the first letter and the letter after the blank. None of
// these is SYSOP, the sender put in when a message would be from and to the same person.
const char* const kNames[] = {"ALICE WONG",  "BOB MARSH",   "CAROL DIAZ",   "DAVE KOWALSKI",
                              "ERIN O'NEIL", "FRANK BAUER", "GRACE LIN",    "HANK PORTER",
                              "IRIS NOVAK",  "JACK TURNER", "KIM SORENSEN", "LUIS ORTEGA",
                              "MONA HAYES",  "NED FARLEY",  "OLGA PETROVA", "PAT QUINN",
                              "RITA BOWMAN", "SAM ELLIS",   "TINA GRAVES",  "VIC MORENO"};

const char* const kSubjects[] = {
    "Modem trouble",       "New door games",   "Weekend meeting",  "Upload ratios",
    "Best offline reader", "Printer driver",   "Storm last night", "Chess tournament",
    "Echo rules",          "Disk compression", "For sale: 2400",   "Node list update",
    "Pizza night",         "Help with batch",  "Colour terminals", "Net mail routing",
    "Welcome newcomers",   "Summer picnic",    "Archive formats",  "Long distance"};

// The position is the conference number; numbers past the end reuse the names with a counter
// added.
const char* const kConferenceNames[] = {"Main Board", "General",   "Tech Talk", "Programming",
                                        "For Sale",   "Games",     "Net Mail",  "Sysops",
                                        "Weather",    "Music",     "Movies",    "Books",
                                        "Hardware",   "Ham Radio", "Humor",     "Local"};

const char* const kTaglines[] = {"... Press any key to continue, or any other key to quit.",
                                 "... My other computer is a 386 with a math coprocessor.",
                                 "... Backups are for people who want to keep their data.",
                                 "... A modem is a terrible thing to waste.",
                                 "... This tagline was stolen from a much better BBS."};

// A line of 40-79 characters, broken between words as people type them.
std::string MakeLine(Random& random) {
  constexpr std::size_t kShortest = 40, kLongest = 79;
  // The target is an upper aim, not the exact length: a line may stop short of it, but not below
  // kShortest.
  const std::size_t target = random.Between(kShortest, kLongest);
  std::string line;
  while (line.size() < target) {
    std::string word = random.OneIn(25) ? random.Pick(kHighWords) : random.Pick(kWords);
    if (line.empty()) {
      if (word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    } else if (line.size() + 1 + word.size() > target && line.size() >= kShortest) {
      // With a target of 50 and 45 characters so far, "modem" would make 51, so the line ends at
      // 45. The word is dropped, though its draws are spent. Below 40 characters a word is added
      // even if it passes the target.
      break;
    } else {
      line += random.OneIn(9) ? ". " : " ";
    }
    line += word;
  }
  // The fit test above counts one separator character, but ". " has two: 70 characters plus an
  // 8-letter word passes for a target of 79 and can come out as 80. The text is one byte per
  // character, so cutting here splits none.
  if (line.size() > kLongest) line.resize(kLongest);
  // The draw comes before the length test, so it is used up even when a full line has no room for
  // the full stop.
  if (random.OneIn(2) && line.size() < kLongest) line += '.';
  return line;
}

// The quoted lines are fresh random text under the original sender's initials, not the original's
// words. quotedName is read only when quoting is set and must then not be empty.
std::string MakeText(Random& random, bool quoting, const std::string& quotedName) {
  const unsigned lines = random.Between(1, 60);
  std::string text;
  unsigned written = 0;
  if (quoting && lines > 4) {
    std::string initials;
    initials += quotedName[0];
    const auto blank = quotedName.find(' ');
    // "ALICE WONG" gives "AW", while "SYSOP" has no blank and gives just "S".
    if (blank != std::string::npos && blank + 1 < quotedName.size())
      initials += quotedName[blank + 1];
    // These two lines count towards the total through written, so the loop below adds only the
    // rest.
    for (unsigned i = 0; i < 2; ++i, ++written) {
      std::string line = " " + initials + "> " + MakeLine(random);
      // The prefix " AW> " adds 5 characters to a line of up to 79, so the sum can reach 84 and is
      // cut back.
      line.resize(std::min<std::size_t>(line.size(), 79));
      text += line + "\n";
    }
  }
  for (; written < lines; ++written) {
    // A tagline takes the place of the last line in texts of four lines or more, so the line count
    // stays as drawn.
    if (lines > 3 && written + 1 == lines) {
      text += std::string(random.Pick(kTaglines)) + "\n";
    } else {
      text += MakeLine(random) + "\n";
    }
  }
  return text;
}

std::string TwoDigits(unsigned value) {
  char text[4];
  // The remainder keeps the output to two digits and the terminator, which fits the buffer: 7
  // gives "07".
  std::snprintf(text, sizeof text, "%02u", value % 100);
  return text;
}

}  // namespace

testsupport::PacketBuilder GeneratePacket(const GeneratorOptions& options) {
  Random random(options.seed);
  testsupport::ControlSpec control;
  control.bbsName = options.bbsName;
  control.city = "Lakeside, MN";
  control.phone = "218-555-0142";
  control.sysop = "Marty Lindqvist";
  control.serial = "4711";
  control.bbsId = options.bbsId;
  control.packetDate = "03-14-1994";
  control.packetTime = "22:41:07";
  control.userName = options.userName;
  // Drops whatever the ControlSpec starts with, so that the list holds exactly the conferences
  // generated here.
  control.conferences.clear();
  const std::size_t nameCount = sizeof kConferenceNames / sizeof kConferenceNames[0];
  for (std::uint16_t i = 0; i < options.conferences; ++i) {
    std::string name = kConferenceNames[i % nameCount];
    // With 16 names, conference 16 becomes "Main Board 2" and conference 32 "Main Board 3".
    if (i >= nameCount) name += " " + std::to_string(i / nameCount + 1);
    control.conferences.push_back({i, name});
  }

  testsupport::PacketBuilder packet(control);
  if (options.doorFile) {
    packet.Door({"DOOR = MailBag", "VERSION = 2.1", "SYSTEM = Lakeside BBS Software 1.07",
                 "CONTROLNAME = MAILBAG", "CONTROLTYPE = ADD", "CONTROLTYPE = DROP"});
  }

  struct Posted {
    std::uint32_t number;
    std::string from;
    std::string subject;
  };
  ModernMessages modern(options.bbsId);
  // Indexed by conference number. It keeps one entry even for zero conferences, because messages
  // then go to conference 0.
  std::vector<std::vector<Posted>> recent(options.conferences ? options.conferences : 1);
  // Dates run forward over the weeks before the packet's date.
  unsigned day = 0;
  for (std::uint32_t i = 0; i < options.messages; ++i) {
    testsupport::MessageSpec message;
    message.conference =
        options.conferences ? static_cast<std::uint16_t>(random.Next() % options.conferences) : 0;
    // Numbers run through the whole packet, not per conference, and must match those stored in the
    // history below, which replies use as references.
    message.number = std::to_string(1000 + i);
    // Spreads the messages over at most 40 days; 40ull makes the product 64-bit. With 200 messages
    // the day rises every fifth one and ends at 39; with fewer than 40 it rises by one per message
    // and ends earlier.
    if (i * 40ull / (options.messages ? options.messages : 1) > day) ++day;
    // Day 0 is 02-01 and day 28 is 03-01, as February 1994 had 28 days. The highest day, 39, gives
    // 03-12, still before the packet's date.
    const unsigned month = 2 + day / 28;
    message.date = TwoDigits(month) + "-" + TwoDigits(day % 28 + 1) + "-94";
    message.time = TwoDigits(random.Between(0, 23)) + ":" + TwoDigits(random.Between(0, 59));
    message.from = random.Pick(kNames);
    message.subject = random.Pick(kSubjects);
    message.to = "ALL";

    auto& thread = recent[message.conference];
    // The first message in a conference has nothing to answer, and no draw is made for it.
    bool reply = !thread.empty() && random.OneIn(2);
    std::string quotedName;
    if (reply) {
      const Posted& original = thread[random.Next() % thread.size()];
      message.to = original.from;
      quotedName = original.from;
      message.reference = std::to_string(original.number);
      message.subject =
          original.subject.rfind("Re: ", 0) == 0 ? original.subject : "Re: " + original.subject;
    }
    // Comes after the reply step and overrides its recipient, so a personal reply still keeps the
    // reference, subject and quoted initials of the original.
    if (random.OneIn(options.personalEvery)) {
      message.to = options.userName;
      message.personal = true;
      message.status = random.OneIn(3) ? '+' : ' ';
    }
    // Has to follow both steps that can change the recipient, and come before the history entry
    // that later replies address.
    if (message.from == message.to) message.from = "SYSOP";
    message.text = MakeText(random, reply, quotedName);
    // Prepare gets the message with its text already set and before it is added; Added needs the
    // value Add returns.
    if (options.extensions) modern.Prepare(message, i);
    const std::int32_t block = packet.Add(message);
    if (options.extensions) modern.Added(block);

    thread.push_back({1000 + i, message.from, message.subject});
    // Keeps the latest 16 messages, so a reply reaches back at most that far within its
    // conference.
    if (thread.size() > 16) thread.erase(thread.begin());
  }
  if (options.extensions) modern.AddFiles(packet, options.userName);
  return packet;
}

bool WriteBenchmarkConference(const std::string& directory, std::uint32_t messages,
                              bool extensions) {
  // The seed, id and names keep their defaults, so the message count and extensions alone set
  // benchmark packets apart.
  GeneratorOptions options;
  options.messages = messages;
  options.conferences = 1;
  options.personalEvery = 0;
  options.doorFile = false;
  options.extensions = extensions;
  return GeneratePacket(options).WriteDirectory(directory);
}

}  // namespace tavro::packetgen
