// The articles of one thread for the article list: the records whose thread key or Message-ID is
// the thread the selected key leads to, with first references that name a reply followed as the
// thread list follows them (see CutReferences). The list hands over its records as it walks the
// file; the thread is then grown from its direct members (first reference or Message-ID equal
// to the key) through the records whose first reference names one of its replies, with tables
// the size of the thread, not of the file. The rare threads this cannot settle alone (a key that
// names a reply, a Message-ID given twice, the key "0") are found with the thread index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "index/ArticleLookups.h"
#include "threads/ThreadBuilder.h"

class ThreadMembers {
 public:
  ThreadMembers(const char* area, std::string_view key, bool unreadOnly);

  // The next record of the file, at `offset`.
  void Visit(size_t offset, const RecordLines& lines);
  // The rows of the thread's articles among the visited records (unread ones only in the unread
  // view), in file order. `size` is the area's.
  std::vector<ArticleRow> Rows(size_t size);

 private:
  // A record whose first reference is "<...>" and not the key: it belongs to the thread when that
  // reference names a reply of the thread.
  struct Candidate {
    uint32_t hash;
    uint32_t record;
    uint32_t offset;
    uint32_t references;  // where its References line begins
    uint32_t referencesLength;
    uint32_t firstLength;  // of its first reference
    uint32_t id;           // where its Message-ID begins
    uint32_t idLength;
    bool unread;
  };
  // A reply of the thread whose Message-ID a first reference may name.
  struct Named {
    uint32_t hash;
    uint32_t record;
    uint32_t id;  // where its Message-ID begins; the Message-ID ends in its only ">"
    uint32_t idLength;
  };
  static constexpr uint32_t kNone = UINT32_MAX;

  void Add(uint32_t record, size_t offset, std::string_view id, std::string_view references,
           bool unread);
  // The reply added so far whose Message-ID is `text`, the earliest in the file; kNone if none.
  uint32_t NamedReply(uint32_t hash, std::string_view text) const;
  void InsertReply(uint32_t reply);
  bool Link(const Candidate& candidate);
  void Grow();
  bool FirstWithTheirMessageIDs() const;
  std::vector<ArticleRow> RowsFromIndex(size_t size) const;

  const char* area_;
  std::string_view key_;
  bool unreadOnly_;
  bool started_;        // the unread view starts at the first unread record
  std::string_view Text(uint32_t at, uint32_t length) const {
    return std::string_view(area_ + at, length);
  }
  uint32_t from_ = 0;   // the first record the thread is looked for in
  uint32_t record_ = 0; // the record Visit is handed next
  bool keySeen_ = false;
  bool needIndex_ = false;
  bool sorted_ = true;
  std::vector<ArticleRow> rows_;
  std::vector<Candidate> candidates_;
  std::vector<Named> replies_;        // the thread's replies that can be named
  std::vector<uint32_t> replySlots_;  // open addressing over replies_ by hash: index + 1, 0 free
  std::vector<uint32_t> named_;       // the replies some first reference was followed to
  std::vector<uint64_t> messageIDs_;  // where each record's Message-ID lies, from `from_` on
};
