// TbxPageCache: the pages of one index file held in memory, so that the tree
// reads and changes nodes in place and the file sees each page only when it
// is first needed and when it is written back. The cache knows the file's
// pages, its free list and its last page; it knows nothing of keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/db_file.h"

namespace db {

inline constexpr int kTbxPageSize = 1024;  // bytes of a page; page n lies at n * 1024
inline constexpr int kTbxCachePages = 5;   // pages held in normal use

// The page cache of an index file. Pages are kept in order of use; a page is
// clean (equal to the disk) or dirty, pinned (never reused) or not. A miss
// takes a free entry, else the clean unpinned page longest unused, else (while
// growth is allowed) a new entry, else writes a page back and reuses it. Page
// 1, the root, is read at Start and stays pinned.
//
// Every failure sets the engine error (db/errors.h): an I/O failure through
// the file's CheckIo (the code with the file's name); 103 when not started;
// 355 for a page that no sound index holds; 301 when every page is pinned and
// no room can be made.
class TbxPageCache {
 public:
  // The file (its handle is used while open) and the 64 bytes of its header
  // in memory, whose free-list head and last page the cache keeps up to date.
  // Neither is owned; both outlive the cache.
  TbxPageCache(DbFile* file, std::uint8_t* header) : file_(file), header_(header) {}
  ~TbxPageCache();
  TbxPageCache(const TbxPageCache&) = delete;
  TbxPageCache& operator=(const TbxPageCache&) = delete;

  // Sets up the cache of normal use (5 entries) with the root (page 1) read
  // into the first, clean and pinned. False on a read failure; the cache is
  // then empty (not started).
  bool Start();
  // Drops every page, written back or not.
  void Clear();
  bool Started() const { return !entries_.empty(); }
  int Size() const { return static_cast<int>(entries_.size()); }

  // Page number in, its buffer out, the page now the most recently used; none
  // on failure. A page read from the file with more than 30 entries or a key
  // longer than 23 characters gives 355.
  // Inline: the tree's searches come here at every level, and nearly always
  // find the page cached.
  std::uint8_t* Get(std::uint32_t page) {
    int e = EntryOf(page);
    if (e < 0 || !file_->IsOpen()) return Load(page);
    std::uint8_t* buffer = EntryBuffer(e);
    // The search through the node reads lines all over the page one after
    // another; fetched together, they arrive from memory at once.
    for (int line = 0; line < kTbxPageSize; line += 64) __builtin_prefetch(buffer + line);
    Touch(e);
    return buffer;
  }
  // A new page: the head of the free list (its link taken into the header),
  // else the page after the last (the header's last page raised). Its buffer
  // is zeroed and dirty; NewestPage gives its number. None on failure (355
  // for a free-list head or last page out of range).
  std::uint8_t* New();
  // The number of the most recently used page (0 when none).
  std::uint32_t NewestPage() const;
  // The buffer of a cached page, without touching the use order; none when
  // not cached. Inline: the tree's searches look ahead with it at every level.
  std::uint8_t* Find(std::uint32_t page) const {
    int e = EntryOf(page);
    return e >= 0 ? EntryBuffer(e) : nullptr;
  }

  // Asks the processor to fetch a cached page and its bookkeeping, so that a
  // Get soon after finds them at hand; nothing for a page not cached. Always
  // inline: a call of it on its own has no effect the compiler can see, and
  // would be dropped.
  [[gnu::always_inline]] void Prefetch(std::uint32_t page) const {
    int e = EntryOf(page);
    if (e < 0) return;
    __builtin_prefetch(&entries_[static_cast<std::size_t>(e)]);
    const std::uint8_t* buffer = EntryBuffer(e);
    for (int line = 0; line < kTbxPageSize; line += 64) __builtin_prefetch(buffer + line);
  }

  // Marks a cached page clean or dirty; nothing for a page not cached.
  void SetClean(std::uint32_t page, bool clean);
  // Pins or unpins a cached page; pins other than the root's are remembered
  // for ReleasePins. Nothing for a page not cached.
  void SetPinned(std::uint32_t page, bool pinned);
  // Unpins every page pinned since the last release, except the root.
  void ReleasePins();
  // Exchanges the contents of two cached pages; each keeps its page number.
  void Swap(std::uint32_t a, std::uint32_t b);
  // Puts a page at the head of the free list: its first 4 bytes on disk take
  // the old head, the header the page. Its cached copy is left as it is.
  void Free(std::uint32_t page);

  // Writes every dirty page in ascending page order (runs of consecutive
  // pages in one write each) and marks it clean. False on a write failure.
  bool WriteBack();
  // After the file was emptied to its root: the root (these contents) is the
  // only page held, clean and pinned; the entries stay allocated.
  void KeepOnlyRoot(const std::uint8_t* root_contents);
  // While a rebuild runs the cache may grow to at most `pages` entries; 0
  // ends the growth (the entries gained stay until Clear).
  void AllowGrowth(std::size_t pages) { growth_limit_ = pages; }

 private:
  // The links of an entry in one chain of entries, most recent first.
  struct Links {
    int Newer = -1, Older = -1;
  };
  struct Chain {
    int Newest = -1, Oldest = -1;
  };
  // One page of the cache. Entries in use are linked in order of use; those of
  // them that may be reused (clean, unpinned) also in the reuse chain. Its
  // buffer lies at the entry's place in the page store (EntryBuffer).
  struct Entry {
    std::uint32_t Page = 0;  // 0: holds no page
    bool Clean = true;
    bool Pinned = false;
    bool Reusable = false;  // in the reuse chain
    Links Use, Reuse;
  };
  // Releases a block of page buffers: mapped memory or an array.
  struct BlockRelease {
    std::size_t Bytes = 0;
    bool Mapped = false;
    void operator()(std::uint8_t* block) const;
  };
  using PageBlock = std::unique_ptr<std::uint8_t[], BlockRelease>;

  // The buffers gained in a rebuild come in blocks of 2 MiB, each one huge
  // page where the system offers them: a tree larger than the processor's
  // caches then costs no address translation misses on top of its memory reads.
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
  static constexpr int kBlockPages = static_cast<int>(kBlockBytes / kTbxPageSize);

  // The entry holding a page, or -1.
  int EntryOf(std::uint32_t page) const { return page < where_.size() ? where_[page] : -1; }
  // The buffer of entry e: the first entries' in their own small block, every
  // later one's at its place in the blocks added since.
  std::uint8_t* EntryBuffer(int e) const {
    if (e < kTbxCachePages) return first_pages_.get() + static_cast<std::size_t>(e) * kTbxPageSize;
    int k = e - kTbxCachePages;
    return blocks_[static_cast<std::size_t>(k / kBlockPages)].get() +
           static_cast<std::size_t>(k % kBlockPages) * kTbxPageSize;
  }
  std::uint8_t* Load(std::uint32_t page);  // Get's miss, and New for the page number 0xFFFFFFFF
  void Mark(int e, bool clean, bool pinned);
  void MapPage(std::uint32_t page, int e);
  bool AddEntry();
  void Unlink(Chain& chain, Links Entry::*links, int e);
  void LinkFront(Chain& chain, Links Entry::*links, int e);
  void Touch(int e);
  void UpdateReuse(int e);
  bool WriteEntry(int e);
  bool MakeRoom(int* chosen);
  std::uint32_t LastPage() const;

  DbFile* file_;
  std::uint8_t* header_;
  std::vector<Entry> entries_;                   // entries [0, in_use_) are in use
  std::unique_ptr<std::uint8_t[]> first_pages_;  // buffers of entries [0, kTbxCachePages)
  std::vector<PageBlock> blocks_;                // buffers of the entries a rebuild adds
  int in_use_ = 0;
  Chain used_;                       // entries in use, by their last use
  Chain reusable_;                   // of those the clean, unpinned ones
  std::vector<int> where_;           // page -> entry, -1 for none
  std::vector<std::uint32_t> pins_;  // pages pinned since the last release
  std::size_t growth_limit_ = 0;     // entries the cache may grow to; 0: no growth
};

}  // namespace db
