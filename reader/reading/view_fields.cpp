#include "reader/reading/view_fields.h"

#include <algorithm>
#include <array>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::string_view HeadersDatEntry::*kSectionFields[] = {
    &HeadersDatEntry::to, &HeadersDatEntry::sender, &HeadersDatEntry::subject};

// A header's To, From and Subject as StoredNameField gives them.
using NameFields = std::array<std::string_view, 3>;
NameFields NamesOf(const MessageHeader& header) {
  return {StoredNameField(header, header::kTo), StoredNameField(header, header::kFrom),
          StoredNameField(header, header::kSubject)};
}

// A QWKE door writes a long field's kludge line only when the header's 25
// characters are filled; a text is read for them only when a field is full
// and its section, if any, does not give that field.
bool MayHoldQwkeFields(const NameFields& names, const HeadersDatEntry* section) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (names[i].size() >= header::kNameWidth &&
        (!section || (section->*kSectionFields[i]).empty())) {
      return true;
    }
  }
  return false;
}

// The field chosen when it says more than the header's own.
std::string_view LongerOnly(std::string_view chosen, std::string_view headerField) {
  return chosen == headerField ? std::string_view() : chosen;
}

// The section of each header in index order: mostly the one after the
// last found, as both follow Messages.Dat; a binary search otherwise.
class SectionCursor {
 public:
  explicit SectionCursor(const HeadersDat& dat) : entries_(dat.Entries()), dat_(dat) {}
  const HeadersDatEntry* Find(std::uint64_t headerOffset) {
    if (next_ < entries_.size() && entries_[next_].headerOffset == headerOffset) {
      return &entries_[next_++];
    }
    const HeadersDatEntry* found = dat_.Find(headerOffset);
    if (found) next_ = static_cast<std::size_t>(found - entries_.data()) + 1;
    return found;
  }

 private:
  const std::vector<HeadersDatEntry>& entries_;
  const HeadersDat& dat_;
  std::size_t next_ = 0;
};

}  // namespace

ViewFields::ViewFields(std::size_t messages) : slots_(messages, 0) {
  // Room for what a view of today's BBS has for most of its messages:
  // their ids and a long name, so that the texts are seldom moved.
  constexpr std::size_t kTypicalBytes = 64;
  texts_.reserve(messages * kTypicalBytes);
}

void ViewFields::Set(std::uint16_t messageIndex, const LongFields& fields, const SectionIds* ids) {
  if (slots_.size() <= messageIndex) slots_.resize(static_cast<std::size_t>(messageIndex) + 1, 0);
  Entry entry;
  entry.start = static_cast<std::uint32_t>(texts_.size());
  entry.utf8 = fields.utf8;
  entry.section = ids != nullptr;
  entry.hasWritten = fields.written.has_value();
  if (fields.written) entry.written = *fields.written;
  const std::string_view parts[5] = {fields.to, fields.from, fields.subject,
                                     ids ? ids->messageId : std::string_view(),
                                     ids ? ids->inReplyTo : std::string_view()};
  for (std::size_t i = 0; i < 5; ++i) {
    // Fields as they are shown (ShownPart), ids one HEADERS.DAT line.
    const std::string_view part =
        i < 3 ? ShownPart(parts[i], fields.utf8) : parts[i].substr(0, kMaxHeadersDatLine);
    entry.lengths[i] = static_cast<std::uint16_t>(part.size());
    texts_.append(part);
  }
  entries_.push_back(entry);
  slots_[messageIndex] = static_cast<std::uint32_t>(entries_.size());
}

void ViewFields::Append(const ViewFields& later) {
  if (slots_.size() < later.slots_.size()) slots_.resize(later.slots_.size(), 0);
  const auto shift = static_cast<std::uint32_t>(entries_.size());
  const auto textShift = static_cast<std::uint32_t>(texts_.size());
  for (std::size_t m = 0; m < later.slots_.size(); ++m) {
    if (later.slots_[m] != 0) slots_[m] = later.slots_[m] + shift;
  }
  for (Entry entry : later.entries_) {
    entry.start += textShift;
    entries_.push_back(entry);
  }
  texts_ += later.texts_;
}

const ViewFields::Entry* ViewFields::EntryOf(std::uint16_t messageIndex) const {
  if (messageIndex >= slots_.size() || slots_[messageIndex] == 0) return nullptr;
  return &entries_[slots_[messageIndex] - 1];
}

std::optional<LongFields> ViewFields::Find(std::uint16_t messageIndex) const {
  const Entry* entry = EntryOf(messageIndex);
  if (!entry) return std::nullopt;
  const std::string_view texts(texts_);
  std::size_t at = entry->start;
  LongFields fields;
  std::string_view* parts[3] = {&fields.to, &fields.from, &fields.subject};
  for (std::size_t i = 0; i < 3; ++i) {
    *parts[i] = texts.substr(at, entry->lengths[i]);
    at += entry->lengths[i];
  }
  fields.utf8 = entry->utf8;
  if (entry->hasWritten) fields.written = entry->written;
  return fields;
}

const WrittenTime* ViewFields::FindWritten(std::uint16_t messageIndex) const {
  const Entry* entry = EntryOf(messageIndex);
  return entry && entry->hasWritten ? &entry->written : nullptr;
}

std::optional<SectionIds> ViewFields::FindIds(std::uint16_t messageIndex) const {
  const Entry* entry = EntryOf(messageIndex);
  if (!entry || !entry->section) return std::nullopt;
  const std::size_t at = entry->start + entry->lengths[0] + entry->lengths[1] + entry->lengths[2];
  const std::string_view texts(texts_);
  return SectionIds{texts.substr(at, entry->lengths[3]),
                    texts.substr(at + entry->lengths[3], entry->lengths[4])};
}

std::optional<HeadersDat> ReadPacketHeadersDat(const std::string& directory) {
  const std::optional<std::uint64_t> size = FileSize(JoinPath(directory, "Messages.Dat"));
  if (!size) return std::nullopt;
  return ReadHeadersDat(directory, *size, static_cast<std::size_t>(*size / kBlockSize));
}

namespace {

// The messages [first, end) of ReadViewFields.
ViewFields ReadFieldsOf(const std::string& messagesPath, const Index& index,
                        const std::vector<MessageHeader>& headers, std::size_t first,
                        std::size_t end, const std::optional<HeadersDat>& headersDat, bool qwke) {
  ViewFields fields(end);
  std::optional<MessageTextSource> texts;
  std::optional<SectionCursor> sections;
  if (headersDat) sections.emplace(*headersDat);
  for (std::size_t m = first; m < end; ++m) {
    const std::int32_t block = index[m].block;
    if (block < 0) continue;
    const MessageHeader& header = headers[m];
    const HeadersDatEntry* section =
        sections ? sections->Find(static_cast<std::uint64_t>(block) * kBlockSize) : nullptr;
    std::optional<StoredMessage> message;
    KludgeBlock kludges;
    const NameFields names = NamesOf(header);
    const bool readText = qwke && MayHoldQwkeFields(names, section);
    if (readText) {
      if (!texts) texts.emplace(messagesPath);
      message = texts->Read(block);
      if (message) kludges = SplitMessageKludgeLines(ShownText(message->text), header, true);
    }
    if (!section && !message) continue;
    const MessageFieldViews views =
        ResolveMessageFieldViews(header, section, message ? &kludges : nullptr);
    LongFields found;
    found.to = LongerOnly(views.to, names[0]);
    found.from = LongerOnly(views.from, names[1]);
    found.subject = LongerOnly(views.subject, names[2]);
    found.utf8 = views.utf8;
    if (views.section) found.written = WrittenTimeOf(views.section->whenWritten);
    const SectionIds ids{views.section ? views.section->messageId : std::string_view(),
                         views.section ? views.section->inReplyTo : std::string_view()};
    if (views.section || found.utf8 || !found.to.empty() || !found.from.empty() ||
        !found.subject.empty()) {
      fields.Set(static_cast<std::uint16_t>(m), found, views.section ? &ids : nullptr);
    }
  }
  return fields;
}

}  // namespace

ViewFields ReadViewFields(const std::string& messagesPath, const Index& index,
                          const std::vector<MessageHeader>& headers, std::size_t count,
                          const std::optional<HeadersDat>& headersDat, bool qwke) {
  if (!headersDat && !qwke) return ViewFields();
  count = std::min({count, headers.size(), index.size()});
  // A large view is read in parts at once, each later part on a thread of
  // its own (at most four, fewer on fewer cores); parts without a thread to
  // be had are read by this one.
  constexpr std::size_t kPartFrom = 4096;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts =
      count >= kPartFrom ? std::min<std::size_t>({4, cores, count / (kPartFrom / 2)}) : 1;
  std::array<std::size_t, 5> bounds{};
  for (std::size_t p = 0; p <= parts; ++p) bounds[p] = count * p / parts;
  std::array<ViewFields, 4> later;
  std::array<bool, 4> laterFailed{};
  std::array<std::thread, 4> threads;
  for (std::size_t p = 1; p < parts; ++p) {
    try {
      threads[p] = std::thread([&, p] {
        try {
          later[p] = ReadFieldsOf(messagesPath, index, headers, bounds[p], bounds[p + 1],
                                  headersDat, qwke);
        } catch (const std::bad_alloc&) {
          laterFailed[p] = true;
        }
      });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  const auto joinAll = [&threads] {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  };
  std::optional<ViewFields> fields;
  try {
    fields = ReadFieldsOf(messagesPath, index, headers, 0, bounds[1], headersDat, qwke);
    for (std::size_t p = 1; p < parts; ++p) {
      if (threads[p].joinable()) {
        threads[p].join();
        if (laterFailed[p]) throw std::bad_alloc();
        fields->Append(later[p]);
      } else {
        fields->Append(
            ReadFieldsOf(messagesPath, index, headers, bounds[p], bounds[p + 1], headersDat, qwke));
      }
    }
  } catch (const std::bad_alloc&) {
    joinAll();
    throw;
  }
  return std::move(*fields);
}

namespace {

// The loaded long fields of the message over the header's.
ShownFields WithLongFields(ShownFields shown, const ViewFields& fields,
                           std::uint16_t messageIndex) {
  if (const std::optional<LongFields> found = fields.Find(messageIndex)) {
    if (!found->to.empty()) shown.to = found->to;
    if (!found->from.empty()) shown.from = found->from;
    if (!found->subject.empty()) shown.subject = found->subject;
    shown.utf8 = found->utf8;
    shown.written = found->written;
  }
  return shown;
}

}  // namespace

ShownFields DisplayedMessageFields(const MessageHeader& header, const ViewFields& fields,
                                   std::uint16_t messageIndex, const KludgeBlock& kludges) {
  const MessageFieldViews views = ResolveMessageFieldViews(header, nullptr, &kludges);
  return WithLongFields({views.to, views.from, views.subject, false, std::nullopt}, fields,
                        messageIndex);
}

ShownFields MessageShownFields(const std::vector<MessageHeader>& headers, const ViewFields& fields,
                               std::uint16_t messageIndex) {
  if (messageIndex >= headers.size()) return ShownFields();
  const MessageHeader& header = headers[messageIndex];
  return WithLongFields(
      {StoredNameField(header, header::kTo), StoredNameField(header, header::kFrom),
       StoredNameField(header, header::kSubject), false, std::nullopt},
      fields, messageIndex);
}

}  // namespace tavro
