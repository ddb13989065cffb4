#include "reader/reading/thread_order.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>
#include <utility>

#include "reader/reading/sort_keys.h"

namespace tavro {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kMaxThreaded = 65535;  // display positions are 16 bits

// How a message found the one it answers, weakest first.
enum class Link : std::uint8_t { kNone, kSubject, kReference, kMessageId };

struct Links {
  std::vector<std::uint32_t> parent;
  std::vector<Link> link;

  explicit Links(std::size_t count) : parent(count, kNone), link(count, Link::kNone) {}
  bool Has(std::uint32_t m) const { return parent[m] != kNone; }
  void Set(std::uint32_t m, std::uint32_t p, Link how) {
    parent[m] = p;
    link[m] = how;
  }
};

// The first message of each key: open addressing over at least twice as
// many slots as keys, so that a lookup probes a few slots and the table
// allocates once. `sameKey(a, b)` tells whether messages a and b have the
// same key; a key is looked up by a message that has it.
class FirstOfKey {
 public:
  explicit FirstOfKey(std::size_t keys) {
    std::size_t size = 16;
    while (size < 2 * keys) size *= 2;
    slots_.assign(size, Slot{0, kNone});
  }

  // The first message added with m's key; m itself when it is the first.
  template <typename SameKey>
  std::uint32_t Add(std::uint64_t hash, std::uint32_t m, SameKey sameKey) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.message == kNone) {
        slot = {tag, m};
        return m;
      }
      if (slot.tag == tag && sameKey(slot.message)) return slot.message;
    }
  }

  // The first message of the key that `isKey(message)` recognises, or kNone.
  template <typename IsKey>
  std::uint32_t Find(std::uint64_t hash, IsKey isKey) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.message == kNone) return kNone;
      if (slot.tag == tag && isKey(slot.message)) return slot.message;
    }
  }

 private:
  struct Slot {
    std::uint32_t tag;  // the hash's high half, which the slot's place does not tell
    std::uint32_t message;
  };
  std::vector<Slot> slots_;
};

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

// A number's bits spread over the whole word, as the table's slot is taken
// from the low bits.
std::uint64_t HashOf(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdull;
  value ^= value >> 33;
  return value;
}

void LinkByMessageId(const std::vector<MessageIds>& ids, std::size_t count, Links& links) {
  const std::size_t withIds = std::min(count, ids.size());
  FirstOfKey owner(withIds);
  bool any = false;
  for (std::uint32_t m = 0; m < withIds; ++m) {
    const std::string& id = ids[m].messageId;
    if (id.empty()) continue;
    owner.Add(HashOf(id), m, [&](std::uint32_t o) { return ids[o].messageId == id; });
    any = true;
  }
  if (!any) return;
  for (std::uint32_t m = 0; m < withIds; ++m) {
    const std::string& answered = ids[m].inReplyTo;
    if (answered.empty()) continue;
    const std::uint32_t p =
        owner.Find(HashOf(answered), [&](std::uint32_t o) { return ids[o].messageId == answered; });
    if (p != kNone && p != m) links.Set(m, p, Link::kMessageId);
  }
}

std::uint64_t NumberKey(std::uint16_t conference, std::int32_t number) {
  return static_cast<std::uint64_t>(conference) << 32 | static_cast<std::uint32_t>(number);
}

void LinkByReference(const std::vector<MessageHeader>& headers, std::size_t count, Links& links) {
  // Each message's own key, and the one its reference names (its own
  // when it names none).
  std::vector<std::uint64_t> keys(count), referenced(count);
  bool any = false;
  for (std::uint32_t m = 0; m < count; ++m) {
    const MessageHeader& h = headers[m];
    const std::uint16_t conference = HeaderConference(h);
    keys[m] = NumberKey(conference, HeaderNumber(h, header::kNumber, header::kNumberWidth));
    const std::int32_t reference = HeaderNumber(h, header::kReference, header::kReferenceWidth);
    const bool refers = reference > 0 && !links.Has(m);
    referenced[m] = refers ? NumberKey(conference, reference) : keys[m];
    any = any || refers;
  }
  if (!any) return;
  FirstOfKey owner(count);
  for (std::uint32_t m = 0; m < count; ++m) {
    owner.Add(HashOf(keys[m]), m, [&](std::uint32_t o) { return keys[o] == keys[m]; });
  }
  for (std::uint32_t m = 0; m < count; ++m) {
    const std::uint64_t key = referenced[m];
    if (key == keys[m]) continue;
    const std::uint32_t p =
        owner.Find(HashOf(key), [&](std::uint32_t o) { return keys[o] == key; });
    if (p != kNone) links.Set(m, p, Link::kReference);
  }
}

// `byWritten`: every message, in the order written.
void LinkBySubject(const std::vector<MessageHeader>& headers, std::size_t count,
                   const std::vector<std::uint32_t>& byWritten, Links& links) {
  // Most replies have found their message by now: the other stems are
  // needed only when some "Re:" has not.
  std::vector<SubjectStem> stems(count);
  bool wanted = false;
  for (std::uint32_t m = 0; m < count; ++m) {
    if (links.Has(m)) continue;
    stems[m] = StemOfSubject(headers[m]);
    wanted = wanted || (stems[m].reply && stems[m].length != 0);
  }
  if (!wanted) return;
  for (std::uint32_t m = 0; m < count; ++m) {
    if (links.Has(m)) stems[m] = StemOfSubject(headers[m]);
  }

  // One group per stem; an empty subject says nothing and joins none.
  struct Group {
    std::uint32_t first = kNone;           // earliest message written
    std::uint32_t firstOriginal = kNone;   // earliest without "Re:"
    std::uint32_t latestOriginal = kNone;  // latest without "Re:" so far
  };
  const auto stemOf = [&stems](std::uint32_t m) {
    return std::string_view(stems[m].text.data(), stems[m].length);
  };
  // A group is known by its first message in index order.
  FirstOfKey firstOfStem(count);
  std::vector<std::uint32_t> group(count, kNone);
  for (std::uint32_t m = 0; m < count; ++m) {
    if (stems[m].length == 0) continue;
    const std::string_view stem = stemOf(m);
    group[m] = firstOfStem.Add(HashOf(stem), m, [&](std::uint32_t o) { return stemOf(o) == stem; });
  }
  std::vector<Group> groups(count);
  std::vector<std::uint32_t> beforeAnyOriginal;
  for (const std::uint32_t m : byWritten) {
    if (group[m] == kNone) continue;
    Group& g = groups[group[m]];
    if (g.first == kNone) g.first = m;
    if (!stems[m].reply) {
      g.latestOriginal = m;
      if (g.firstOriginal == kNone) g.firstOriginal = m;
    } else if (!links.Has(m)) {
      if (g.latestOriginal != kNone) {
        links.Set(m, g.latestOriginal, Link::kSubject);
      } else {
        beforeAnyOriginal.push_back(m);
      }
    }
  }
  for (const std::uint32_t m : beforeAnyOriginal) {
    const Group& g = groups[group[m]];
    const std::uint32_t p = g.firstOriginal != kNone ? g.firstOriginal : g.first;
    if (p != m) links.Set(m, p, Link::kSubject);
  }
}

// Whether the message says it answers another: by id, by reference (where
// references are followed) or by a "Re:" subject.
bool AnswersSomething(const MessageHeader& h, std::uint32_t m, const std::vector<MessageIds>& ids,
                      bool byReference) {
  if (m < ids.size() && !ids[m].inReplyTo.empty()) return true;
  if (byReference && HeaderNumber(h, header::kReference, header::kReferenceWidth) > 0) return true;
  return StemOfSubject(h).reply;
}

// Every circle of answers loses its weakest link; `rank` is each message's
// place in the order written. Each message is walked once.
void BreakCircles(const std::vector<std::uint32_t>& rank, Links& links) {
  const std::size_t count = rank.size();
  enum : std::uint8_t { kNew, kOnPath, kDone };
  std::vector<std::uint8_t> mark(count, kNew);
  std::vector<std::uint32_t> path;
  for (std::uint32_t start = 0; start < count; ++start) {
    if (mark[start] != kNew) continue;
    path.clear();
    std::uint32_t m = start;
    while (m != kNone && mark[m] == kNew) {
      mark[m] = kOnPath;
      path.push_back(m);
      m = links.parent[m];
    }
    if (m != kNone && mark[m] == kOnPath) {
      // The circle is the path from m on.
      const auto from = std::find(path.rbegin(), path.rend(), m).base() - 1;
      const auto weakest =
          std::min_element(from, path.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::make_pair(links.link[a], rank[a]) < std::make_pair(links.link[b], rank[b]);
          });
      links.Set(*weakest, kNone, Link::kNone);
    }
    for (const std::uint32_t onPath : path) mark[onPath] = kDone;
  }
}

// The threads' first messages, in the order the levels after the primary
// one give.
void OrderRoots(const std::vector<MessageHeader>& headers, const SortOrder& sort,
                std::vector<std::uint32_t>& roots) {
  const bool descending = sort.descending[0];
  if (descending) std::reverse(roots.begin(), roots.end());
  if (sort.key[1] == kSortNone && sort.key[2] == kSortNone) return;
  // Stable: what the levels leave equal stays in the order written.
  MergeSort(roots, [&](std::uint32_t a, std::uint32_t b) {
    int r = 0;
    for (std::size_t level = 1; r == 0 && level < kSortLevels; ++level) {
      r = CompareSortKey(sort.key[level], headers[a], headers[b]);
      if (sort.descending[level]) r = -r;
    }
    return descending ? -r : r;
  });
}

}  // namespace

ThreadOrder OrderThreads(const std::vector<MessageHeader>& headers, std::size_t count,
                         const std::vector<MessageIds>& ids, const SortOrder& sort,
                         bool byReference) {
  count = std::min({count, headers.size(), kMaxThreaded});
  ThreadOrder result;
  if (count == 0) return result;

  std::vector<std::uint32_t> byWritten(count);
  {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> written(count);
    for (std::uint32_t m = 0; m < count; ++m) written[m] = {WrittenOrder(headers[m]), m};
    std::sort(written.begin(), written.end());
    for (std::size_t r = 0; r < count; ++r) byWritten[r] = written[r].second;
  }
  std::vector<std::uint32_t> rank(count);
  for (std::uint32_t r = 0; r < count; ++r) rank[byWritten[r]] = r;

  Links links(count);
  LinkByMessageId(ids, count, links);
  if (byReference) LinkByReference(headers, count, links);
  LinkBySubject(headers, count, byWritten, links);
  std::vector<std::uint8_t> missing(count, 0);
  for (std::uint32_t m = 0; m < count; ++m) {
    if (!links.Has(m)) missing[m] = AnswersSomething(headers[m], m, ids, byReference);
  }
  BreakCircles(rank, links);

  // Each message's replies in a row of `children`, in the order written.
  std::vector<std::uint32_t> firstChild(count + 1, 0);
  for (std::size_t m = 0; m < count; ++m) {
    if (links.Has(static_cast<std::uint32_t>(m))) ++firstChild[links.parent[m] + 1];
  }
  std::partial_sum(firstChild.begin(), firstChild.end(), firstChild.begin());
  std::vector<std::uint32_t> children(count);
  std::vector<std::uint32_t> filled(firstChild.begin(), firstChild.end() - 1);
  std::vector<std::uint32_t> roots;
  for (const std::uint32_t m : byWritten) {
    if (links.Has(m)) {
      children[filled[links.parent[m]]++] = m;
    } else {
      roots.push_back(m);
    }
  }
  OrderRoots(headers, sort, roots);

  // Depth first; a stack of (message, depth), each pushed once.
  result.order.reserve(count);
  result.depth.reserve(count);
  result.parentMissing.reserve(count);
  std::vector<std::pair<std::uint32_t, std::uint16_t>> stack;
  stack.reserve(count);
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) stack.emplace_back(*root, 0);
  while (!stack.empty()) {
    const auto [m, depth] = stack.back();
    stack.pop_back();
    result.order.push_back(static_cast<std::uint16_t>(m));
    result.depth.push_back(depth);
    result.parentMissing.push_back(missing[m]);
    for (std::uint32_t c = firstChild[m + 1]; c-- > firstChild[m];) {
      stack.emplace_back(children[c], static_cast<std::uint16_t>(depth + 1));
    }
  }
  return result;
}

}  // namespace tavro
