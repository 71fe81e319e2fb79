/*
 * Gathers the articles of one thread while the records of an area are passed in file order to
 * Visit, and delivers them through Rows. Records that match the key are added at once, as are
 * replies whose first reference names a reply already added; other replies wait in candidates_.
 * Rows links the waiting ones, then checks that the links would be the same over all the records
 * visited since collecting began. Where this direct way cannot settle the thread, a ThreadIndex is
 * built and asked instead. Rows moves its result out, so it is called once, after the last Visit.
 */
#include "threads/ThreadMembers.h"

#include <algorithm>
#include <bit>

#include "threads/ThreadIndex.h"

namespace {

// A reply's first reference: "<...>".
bool Followable(std::string_view first) {
  return first.size() >= 2 && first.front() == '<' && first.back() == '>';
}

// Stricter than Followable: "<a>b>" passes there but fails here, as its first ">" is at 2 and not
// at its end, 4.
bool WellFormedID(std::string_view id) {
  return id.size() >= 2 && id.front() == '<' && id.find('>') == id.size() - 1;
}

// Only the low 32 bits are kept, so equal hashes do not prove equal texts; the lookups compare the
// texts as well.
uint32_t Hash(std::string_view text) { return static_cast<uint32_t>(HashKeyText(text)); }

// Depth is the number of ">": "<a> <b>" gives 2 and "0" gives 0.
int Depth(std::string_view references) {
  return static_cast<int>(std::count(references.begin(), references.end(), '>'));
}

// Rounds over the candidates before they are put in a table of their own.
constexpr int kRounds = 3;

}  // namespace

ThreadMembers::ThreadMembers(const char* area, std::string_view key, bool unreadOnly)
    : area_(area), key_(key), unreadOnly_(unreadOnly), started_(!unreadOnly) {
  // "0" is the key of every article without references, and of the first article of each loop
  // of replies: only the index knows the loops.
  needIndex_ = key == "0";
}

void ThreadMembers::Visit(size_t offset, const RecordLines& lines) {
  // Counted before any return, so record numbers stay positions in the file even when leading
  // records are skipped.
  const uint32_t record = record_++;
  const bool unread = IsUnread(lines.Line(area_, kReadFlagLine));
  // For an unread-only thread, collecting begins at the first unread record. If that is record 7,
  // from_ is 7 and messageIDs_[0] belongs to record 7, hence the `record - from_` used later.
  if (!started_) {
    if (!unread) return;
    started_ = true;
    from_ = record;
  }
  const std::string_view id = lines.Line(area_, kMessageIDLine);
  const std::string_view references = lines.Line(area_, kReferencesLine);
  const std::string_view first = FirstReference(references);
  // Offset in the high 32 bits, length in the low 32; FirstWithTheirMessageIDs unpacks them.
  messageIDs_.push_back(uint64_t{static_cast<uint32_t>(lines.start[kMessageIDLine])} << 32 |
                        static_cast<uint32_t>(id.size()));
  // Only the first record holding the key as its Message-ID decides this; keySeen_ shuts out later
  // duplicates.
  if (id == key_ && !keySeen_) {
    keySeen_ = true;
    needIndex_ |= Followable(first);  // the key names a reply: the thread is the one it leads to
  }
  if (first == key_ || id == key_) {
    Add(record, offset, id, references, unread);
    return;
  }
  // Once the index is needed its answer replaces rows_, so looking for further links would be
  // wasted.
  if (needIndex_ || !Followable(first)) return;
  const Candidate candidate{Hash(first),
                            record,
                            static_cast<uint32_t>(offset),
                            static_cast<uint32_t>(lines.start[kReferencesLine]),
                            static_cast<uint32_t>(references.size()),
                            static_cast<uint32_t>(first.size()),
                            static_cast<uint32_t>(lines.start[kMessageIDLine]),
                            static_cast<uint32_t>(id.size()),
                            unread};
  // Replies mostly come after what they answer: most links are found here, in file order.
  if (!Link(candidate)) candidates_.push_back(candidate);
}

// Adds a record to the thread. The unread filter governs the row alone: a read reply still enters
// replies_, so that an unread answer to it can be linked.
void ThreadMembers::Add(uint32_t record, size_t offset, std::string_view id,
                        std::string_view references, bool unread) {
  if (!unreadOnly_ || unread) {
    // A link found late can bring an earlier record after a later one, such as 6 after 9; Rows
    // then has to sort.
    if (!rows_.empty() && rows_.back().record > record) sorted_ = false;
    rows_.push_back(ArticleRow{static_cast<uint32_t>(offset), record, Depth(references),
                               id == key_});
  }
  if (!Followable(FirstReference(references)) || !WellFormedID(id)) return;
  replies_.push_back(Named{Hash(id), record, static_cast<uint32_t>(id.data() - area_),
                           static_cast<uint32_t>(id.size())});
  InsertReply(static_cast<uint32_t>(replies_.size() - 1));
}

// Enters a reply, already in replies_, into an open-addressed table with linear probing. A slot
// holds the reply's position plus 1, and 0 means free. At most half the slots are used, so a probe
// always reaches a free one. The first reply makes 64 slots; the 33rd (66 > 64) makes 256.
void ThreadMembers::InsertReply(uint32_t reply) {
  if (2 * replies_.size() > replySlots_.size()) {
    std::vector<uint32_t> slots(std::bit_ceil(std::max<size_t>(64, 4 * replies_.size())), 0);
    const size_t mask = slots.size() - 1;
    // Only the earlier replies are moved here; the new one is placed below, in the old or the new
    // table.
    for (uint32_t r = 0; r < reply; ++r) {
      size_t s = replies_[r].hash & mask;
      while (slots[s] != 0) s = (s + 1) & mask;
      slots[s] = r + 1;
    }
    replySlots_ = std::move(slots);
  }
  const size_t mask = replySlots_.size() - 1;
  size_t s = replies_[reply].hash & mask;
  while (replySlots_[s] != 0) s = (s + 1) & mask;
  replySlots_[s] = reply + 1;
}

// Gives the lowest record number among the thread's replies with this Message-ID. The probe runs
// on to a free slot because duplicates may lie further along. kNone must stay above every record
// number, since the comparison starts from it.
uint32_t ThreadMembers::NamedReply(uint32_t hash, std::string_view text) const {
  if (replySlots_.empty()) return kNone;
  const size_t mask = replySlots_.size() - 1;
  uint32_t found = kNone;
  for (size_t s = hash & mask; replySlots_[s] != 0; s = (s + 1) & mask) {
    const Named& reply = replies_[replySlots_[s] - 1];
    if (reply.hash == hash && reply.record < found && Text(reply.id, reply.idLength) == text) {
      found = reply.record;
    }
  }
  return found;
}

bool ThreadMembers::Link(const Candidate& candidate) {
  const uint32_t named =
      NamedReply(candidate.hash, Text(candidate.references, candidate.firstLength));
  if (named == kNone) return false;
  // Kept for FirstWithTheirMessageIDs, which checks every reply that a link relied on.
  named_.push_back(named);
  // Adding the candidate may make it a reply that others can name, so one link can open the way to
  // the next.
  Add(candidate.record, candidate.offset, Text(candidate.id, candidate.idLength),
      Text(candidate.references, candidate.referencesLength), candidate.unread);
  return true;
}

void ThreadMembers::Grow() {
  // Candidates that come before the reply they name: a few rounds over them, then a table.
  for (int round = 0; round < kRounds; ++round) {
    if (candidates_.empty() || replies_.empty()) return;
    const size_t before = candidates_.size();
    // Link changes rows_ and replies_ but not candidates_, so it can run while that list is being
    // filtered. If D, C and B stand in this order and each names the next, B naming a known reply,
    // the rounds link B, then C, then D; a longer chain of this kind goes on to the table.
    std::erase_if(candidates_, [this](const Candidate& c) { return Link(c); });
    // A round without a link leaves replies_ as it was, so neither another round nor the table
    // could find more.
    if (candidates_.size() == before) return;
  }
  if (candidates_.empty()) return;
  // The search is turned round: candidates are filed by the hash of their first reference, and
  // each reply looks for those that name it.
  std::vector<uint32_t> slots(std::bit_ceil(std::max<size_t>(64, 4 * candidates_.size())), 0);
  const size_t mask = slots.size() - 1;
  for (uint32_t c = 0; c < candidates_.size(); ++c) {
    size_t s = candidates_[c].hash & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = c + 1;
  }
  std::vector<bool> linked(candidates_.size());
  // Every reply of the thread, the ones linked now included, is looked up once.
  for (size_t r = 0; r < replies_.size(); ++r) {
    // A copy, because Link can append to replies_ and move its storage while this reply is still
    // in use.
    const Named reply = replies_[r];
    for (size_t s = reply.hash & mask; slots[s] != 0; s = (s + 1) & mask) {
      const uint32_t c = slots[s] - 1;
      const Candidate& candidate = candidates_[c];
      // Linked candidates stay in their slots, which keeps the probe runs whole; the flag stops a
      // second reply with the same Message-ID from adding one twice.
      if (linked[c] || candidate.hash != reply.hash ||
          Text(candidate.references, candidate.firstLength) != Text(reply.id, reply.idLength)) {
        continue;
      }
      linked[c] = Link(candidate);
    }
  }
}

// The index follows a reference to the first record with that Message-ID, but Link sees only
// replies of this thread. If a link used record 20 and record 12 holds the same Message-ID, the
// two could differ, so this returns false and Rows turns to the index. A copy at record 25 does no
// harm.
bool ThreadMembers::FirstWithTheirMessageIDs() const {
  if (named_.empty()) return true;
  // The named replies by Message-ID; does an earlier record hold one of them too?
  std::vector<uint32_t> targets = named_;
  // Sorting puts the highest target last, which bounds the scan below; duplicates go because
  // named_ has an entry for each link.
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  std::vector<uint32_t> slots(std::bit_ceil(std::max<size_t>(64, 4 * targets.size())), 0);
  const size_t mask = slots.size() - 1;
  std::vector<std::pair<uint32_t, std::string_view>> ids;
  for (uint32_t record : targets) {
    const uint64_t at = messageIDs_[record - from_];
    const std::string_view id = Text(static_cast<uint32_t>(at >> 32), static_cast<uint32_t>(at));
    ids.emplace_back(Hash(id), id);
    size_t s = ids.back().first & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    // ids grows in step with targets, so a slot's value less 1 is a position in both.
    slots[s] = static_cast<uint32_t>(ids.size());
  }
  for (uint32_t record = from_; record < targets.back(); ++record) {
    const uint64_t at = messageIDs_[record - from_];
    const std::string_view id = Text(static_cast<uint32_t>(at >> 32), static_cast<uint32_t>(at));
    // Every target begins with "<", so other lines are passed over before hashing.
    if (id.empty() || id.front() != '<') continue;
    const uint32_t hash = Hash(id);
    for (size_t s = hash & mask; slots[s] != 0; s = (s + 1) & mask) {
      const auto& [targetHash, targetID] = ids[slots[s] - 1];
      if (targetHash == hash && targets[slots[s] - 1] > record && targetID == id) return false;
    }
  }
  return true;
}

std::vector<ArticleRow> ThreadMembers::Rows(size_t size) {
  if (!needIndex_) {
    // Grow must come first, as the links it makes add to the replies being checked.
    Grow();
    needIndex_ = !FirstWithTheirMessageIDs();
  }
  // When started_ is still false no unread record was met, and the empty rows_ is already the
  // answer.
  if (needIndex_ && started_) return RowsFromIndex(size);
  if (!sorted_) {
    std::sort(rows_.begin(), rows_.end(),
              [](const ArticleRow& a, const ArticleRow& b) { return a.record < b.record; });
  }
  return std::move(rows_);
}

std::vector<ArticleRow> ThreadMembers::RowsFromIndex(size_t size) const {
  // The index only reads the area here: nothing is counted.
  ThreadIndex index;
  // Indexing from from_ keeps records before the first unread one from being followed. An area too
  // large to index gives no rows.
  if (!index.Build(area_, size, from_)) return {};
  // If the key names a reply whose first reference is "<a>", the thread gathered here is the one
  // "<a>" leads to.
  const std::string thread(index.Lead(key_));
  std::vector<ArticleRow> rows;
  // Stays within the index and leaves out records that were not passed to Visit.
  const size_t records = std::min<size_t>(record_, index.RecordCount());
  for (size_t record = from_; record < records; ++record) {
    if (unreadOnly_ && !index.Unread(record)) continue;
    const std::string_view id = index.Line(record, kMessageIDLine);
    if (id != thread && FirstReference(index.Line(record, kReferencesLine)) != thread) continue;
    // Membership is tested on the followed line, but depth comes from the line in the file: "<r>
    // <s>" followed to "<a>" still has depth 2, not 1.
    rows.push_back(ArticleRow{static_cast<uint32_t>(index.Line(record, kSubjectLine).data() - area_),
                              static_cast<uint32_t>(record),
                              Depth(index.FileLine(record, kReferencesLine)), id == thread});
  }
  return rows;
}
