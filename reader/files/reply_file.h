// The reply file of a BBS (BBS id + ".MSG", QWK reply layout) and its index
// "Replies.NDX".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file_name.h"
#include "reader/platform/file_system.h"

namespace tavro {

// Largest reply text after carriage returns are removed: 510 blocks.
constexpr std::size_t kMaxReplyText = 65280;

// Called with a reply's header and text blocks once they are in the reply
// file, before the index names them; false takes the reply back.
using BeforeIndexing = std::function<bool(std::string_view reply)>;

// Stores the reply; writes its block count into `header`. 1 when stored,
// 0 when nothing was stored (the file and its index are left as they were).
int AppendReply(const std::string& directory, MessageHeader& header, const std::string& text,
                const std::string& bbsId, const BeforeIndexing& beforeIndexing = {});
// The replies' headers as ReadHeaders reads those of Messages.Dat, their
// conference bytes as stored.
std::uint16_t ReadReplyHeaders(const std::string& directory, const Index* index,
                               std::vector<MessageHeader>& headers, const std::string& bbsId);
// A reply's header and text as ReadMessage reads a message's; `utf8`: the
// reply was stored in UTF-8.
std::optional<std::string> ReadReply(const std::string& directory, const Index* index,
                                     std::uint16_t position, MessageHeader& header,
                                     const std::string& bbsId, bool utf8 = false);
// The same from a reply file the caller keeps open.
std::optional<std::string> ReadReply(const File& replies, const Index* index,
                                     std::uint16_t position, MessageHeader& header);
// 128 on success, 0 when the file cannot be opened or the position is bad.
int ReadReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                   MessageHeader& block, const std::string& bbsId);
// The same from a reply file the caller keeps open while it reads many
// replies in a row.
int ReadReplyBlock(const File& replies, const Index& index, std::uint16_t position,
                   MessageHeader& block);
// The position of the first stored reply whose header block is `header`,
// byte for byte; none when no reply has it or the file cannot be read.
std::optional<std::uint16_t> FindReply(const std::string& directory, const Index& index,
                                       const MessageHeader& header, const std::string& bbsId);
int WriteReplyBlock(const std::string& directory, const Index& index, std::uint16_t position,
                    const MessageHeader& block, const std::string& bbsId);
// Stores the reply in place of the one at `position`: the reply file
// without the old reply and with the new one at its end, and the index to
// match, replace the pair together, so that a failure or a crash leaves
// the old pair as it was. Writes the new block count into `header`; the
// hook is called with the new reply's blocks before the pair is replaced,
// and the sections of replies no longer there go afterwards. 1 when
// replaced, 0 when nothing changed.
int ReplaceReply(const std::string& directory, std::uint16_t position, MessageHeader& header,
                 const std::string& text, const std::string& bbsId,
                 const BeforeIndexing& beforeIndexing = {});
// 1 when removed, 0 otherwise; the reply file and its index always agree.
int DeleteReply(const std::string& directory, std::uint16_t position, const std::string& bbsId);

// Deletes every stored reply of the BBS: the reply file and its index go
// together, the index first (moved aside, as DeleteReply does with the only
// reply, so that RepairReplyFiles finishes or undoes a deletion a crash cuts
// off). The file that could not be deleted, when one could not.
std::optional<FileError> DeleteAllReplies(const std::string& directory, const std::string& bbsId);


// What RepairReplyFiles found: what an operation a crash cut off left.
enum class ReplyFinding {
  DeletionUndone,    // a deletion cut off before its new index was in place: nothing deleted
  DeletionFinished,  // one cut off after: the old reply file it kept aside is gone
  AppendUndone,      // an append cut off before its index record: its blocks are cut away
  TornIndexRecord,   // part of a record at the end of Replies.NDX is cut away
  MissingReplies,    // records past the end of the reply file (lost blocks) are cut away
  CannotRepair,      // a file could not be moved or cut; nothing else changed
};

// Checks the reply file and Replies.NDX of the BBS in `directory`, as the
// reader's start does before anything else uses them: finishes or undoes
// a deletion a crash cut off, and cuts away what an append left that no
// index record names. Anything no operation of the reader leaves is left
// as it is. No finding when all is well.
std::vector<ReplyFinding> RepairReplyFiles(const std::string& directory, const std::string& bbsId);

// Once a packing has taken Replies.NDX along (its mark that the packet holds
// the replies), takes the packed replies out of the BBS: those stored since,
// which the BBS's Replies.NDX names, stay, moved to the front of the reply
// file with their index rewritten; without any, the reply file goes. False
// when a file cannot be read or replaced, or a record names no whole reply
// after the one before; nothing changed then.
bool RemovePackedReplies(const std::string& directory, const std::string& bbsId);

// Writes the reply file `from` as packing hands it to the archiver, at the
// new path `to`: the same bytes (a second link when the file system allows
// it), followed, when `older` names another reply file, by the replies of
// that one without its id block. False, with `to` removed, on failure.
bool StageReplyFile(const std::string& from, const std::string& older, const std::string& to);

}  // namespace tavro
