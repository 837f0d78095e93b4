// The page cache of an index: pages read from the file on demand, kept in
// order of use, written back when dirty, pinned while an insert or delete
// holds them, and reused clean and unpinned first. Five pages in normal use;
// during a rebuild it may grow so that the whole tree stays in memory.
#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "db/tbx.h"
#include "db/tbx_internal.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

namespace {

constexpr std::uint32_t kNewPageNumber = 0xFFFFFFFFu;
// How far the cache may grow during a rebuild: by default 64 MiB of pages,
// which holds the whole tree of about 1,300,000 keys, so that a rebuild up to
// that size writes every page once, in the final flush.
std::size_t CacheGrowthLimit = kRebuildCachePagesDefault;
// The most pages a file may have (4 GB); a header beyond it is damaged.
constexpr std::uint32_t kMaxPages = 1u << 22;

}  // namespace

bool tbx::CacheMayGrow = false;

void SetRebuildCachePages(std::uint32_t pages) { CacheGrowthLimit = pages; }

// Takes cache entry e out of a chain (the use order or the reuse chain).
void TbxIndex::Unlink(Chain& chain, Links CacheEntry::*links, int e) {
  Links& l = cache_[e].*links;
  if (l.Newer >= 0)
    (cache_[l.Newer].*links).Older = l.Older;
  else if (chain.Newest == e)
    chain.Newest = l.Older;
  if (l.Older >= 0)
    (cache_[l.Older].*links).Newer = l.Newer;
  else if (chain.Oldest == e)
    chain.Oldest = l.Newer;
  l.Newer = l.Older = -1;
}

// Puts cache entry e at the front of a chain (the most recent).
void TbxIndex::LinkFront(Chain& chain, Links CacheEntry::*links, int e) {
  Links& l = cache_[e].*links;
  l.Newer = -1;
  l.Older = chain.Newest;
  if (chain.Newest >= 0) (cache_[chain.Newest].*links).Newer = e;
  chain.Newest = e;
  if (chain.Oldest < 0) chain.Oldest = e;
}

// Entry e was just used: it goes to the front of the use order, and of the
// reuse chain when it is in that.
void TbxIndex::Touch(int e) {
  if (used_.Newest != e) {
    Unlink(used_, &CacheEntry::Use, e);
    LinkFront(used_, &CacheEntry::Use, e);
  }
  if (cache_[e].Reusable && reusable_.Newest != e) {
    Unlink(reusable_, &CacheEntry::Reuse, e);
    LinkFront(reusable_, &CacheEntry::Reuse, e);
  }
}

// Puts entry e in the reuse chain (at the front) when it is in use, clean and
// unpinned, and takes it out otherwise. The chain spares the search for a
// reusable page through the whole cache: its oldest entry is the clean
// unpinned page that has gone longest without use or without being written.
void TbxIndex::UpdateReuse(int e) {
  CacheEntry& c = cache_[e];
  bool reusable = e < in_use_ && c.Clean && !c.Pinned;
  if (reusable == c.Reusable) return;
  c.Reusable = reusable;
  if (reusable)
    LinkFront(reusable_, &CacheEntry::Reuse, e);
  else
    Unlink(reusable_, &CacheEntry::Reuse, e);
}

std::uint32_t TbxIndex::PageOfNewest() const {
  return used_.Newest >= 0 ? cache_[used_.Newest].Page : 0;
}

// Writes a cache entry's page and marks it clean; last page follows a page
// written just past it. False on an I/O failure (the code is then set).
bool TbxIndex::WriteEntry(int e) {
  CacheEntry& c = cache_[e];
  handle_->Seek(static_cast<std::uint64_t>(c.Page) * kTbxPageSize);
  handle_->Write(EntryBuffer(e), kTbxPageSize);
  if (!CheckIo()) return false;
  Mark(e, true, c.Pinned);
  if (c.Page == LastPage() + 1) SetHeaderWord32(kHdrLast, c.Page);
  return true;
}

// The last way to find room in a full cache: write a page back and reuse its
// entry. Prefers unpinned pages from the least recently used end; writes a
// pinned dirty page when nothing else is left and looks again. 301 when every
// entry is pinned and clean.
bool TbxIndex::MakeRoom(int* chosen) {
  for (;;) {
    int pick = -1;
    for (int x = used_.Oldest; x >= 0; x = cache_[x].Use.Newer)
      if (!cache_[x].Pinned && cache_[x].Page <= LastPage() + 1) {
        pick = x;
        break;
      }
    if (pick < 0)
      for (int x = used_.Oldest; x >= 0; x = cache_[x].Use.Newer)
        if (!cache_[x].Clean && cache_[x].Page <= LastPage() + 1) {
          pick = x;
          break;
        }
    if (pick < 0) {
      SetDbError(kDbNoMemory);
      return false;
    }
    if (!cache_[pick].Clean && !WriteEntry(pick)) return false;
    if (!cache_[pick].Pinned) {
      *chosen = pick;
      return true;
    }
  }
}

// Sets an entry's flags, keeping the reuse chain in step.
void TbxIndex::Mark(int e, bool clean, bool pinned) {
  CacheEntry& c = cache_[static_cast<std::size_t>(e)];
  c.Clean = clean;
  c.Pinned = pinned;
  UpdateReuse(e);
}

// Records that cache entry e holds the page.
void TbxIndex::MapPage(std::uint32_t page, int e) {
  if (page >= where_.size()) where_.resize(static_cast<std::size_t>(page) + 1, -1);
  where_[page] = e;
}

// The buffer of a cached page without touching the use order; none when not cached.
std::uint8_t* TbxIndex::Buffer(std::uint32_t page) {
  int e = EntryOf(page);
  return e >= 0 ? EntryBuffer(e) : nullptr;
}

// Page number in, its buffer out (none on failure). A hit moves the page to the
// front of the use order; a miss takes a free entry, the oldest of the reuse
// chain (a clean unpinned page), a new entry while the cache may grow, or
// writes a page back. The page number 0xFFFFFFFF asks for a new page
// (NewPage): the head of the free list, or the page after the last; its
// buffer is zeroed and dirty.
// A page read from disk with more than 30 entries or a key longer than 23
// characters gives 355.
std::uint8_t* TbxIndex::GetPage(std::uint32_t page) {
  if (handle_ == nullptr || cache_.empty()) {
    SetDbError(kDbFileNotOpen);
    return nullptr;
  }
  if (page != kNewPageNumber) {
    int e = EntryOf(page);
    if (e >= 0) {
      std::uint8_t* buffer = EntryBuffer(e);
      // The search through the node reads lines all over the page one after
      // another; fetched together, they arrive from memory at once.
      for (int line = 0; line < kTbxPageSize; line += 64) __builtin_prefetch(buffer + line);
      Touch(e);
      return buffer;
    }
  }
  int e = -1;
  if (in_use_ < static_cast<int>(cache_.size())) {
    e = in_use_++;
    Mark(e, cache_[static_cast<std::size_t>(e)].Clean, false);
  } else {
    e = reusable_.Oldest;
    if (e < 0 && CacheMayGrow && cache_.size() < CacheGrowthLimit && AddEntry()) e = in_use_++;
    if (e < 0 && !MakeRoom(&e)) return nullptr;
    std::uint32_t old = cache_[static_cast<std::size_t>(e)].Page;
    if (EntryOf(old) == e) where_[old] = -1;
  }
  Touch(e);
  CacheEntry& c = cache_[static_cast<std::size_t>(e)];
  std::uint8_t* buffer = EntryBuffer(e);
  c.Page = 0;
  Mark(e, true, c.Pinned);
  std::uint32_t number = page;
  if (page == kNewPageNumber) {
    std::uint32_t head = FreeListHead();
    if (head != 0) {
      if (head < 2 || head > LastPage()) {
        SetDbError(kDbIndexDamaged);
        return nullptr;
      }
      std::uint8_t link[4] = {};
      handle_->Seek(static_cast<std::uint64_t>(head) * kTbxPageSize);
      handle_->ReadExact(link, 4);
      if (!CheckIo()) return nullptr;
      SetHeaderWord32(kHdrFree, FreeLink(link));
      number = head;
    } else {
      if (LastPage() >= kMaxPages) {
        SetDbError(kDbIndexDamaged);
        return nullptr;
      }
      number = LastPage() + 1;
      SetHeaderWord32(kHdrLast, number);
    }
    std::memset(buffer, 0, kTbxPageSize);
    Mark(e, false, false);
  } else {
    handle_->Seek(static_cast<std::uint64_t>(page) * kTbxPageSize);
    handle_->ReadExact(buffer, kTbxPageSize);
    if (!CheckIo()) return nullptr;
    const std::uint8_t* node = buffer;
    int n = Count(node);
    bool bad = n > kTbxMaxEntries;
    for (int i = 1; i <= n && !bad; ++i) bad = KeyLength(node, i) > kTbxMaxKey;
    if (bad) {
      SetDbError(kDbIndexDamaged);
      return nullptr;
    }
  }
  // A page number handed out again (a freed page reused) may still name a
  // stale entry; that one no longer holds the page.
  int dup = EntryOf(number);
  if (dup >= 0 && dup != e) {
    cache_[static_cast<std::size_t>(dup)].Page = 0;
    Mark(dup, true, false);
  }
  MapPage(number, e);
  c.Page = number;
  return buffer;
}

// Puts a page at the head of the free list: its first 4 bytes on disk take the
// old head.
void TbxIndex::FreePage(std::uint32_t page) {
  std::uint8_t link[4];
  PutLe32(link, FreeListHead());
  handle_->Seek(static_cast<std::uint64_t>(page) * kTbxPageSize);
  handle_->Write(link, 4);
  if (!CheckIo()) return;
  SetHeaderWord32(kHdrFree, page);
}

// Marks a cached page clean (equal to the disk) or dirty; nothing for a page not cached.
void TbxIndex::SetClean(std::uint32_t page, bool clean) {
  int e = EntryOf(page);
  if (e >= 0) Mark(e, clean, cache_[static_cast<std::size_t>(e)].Pinned);
}

// Pins or unpins a cached page; a pinned page is never chosen for reuse.
void TbxIndex::SetPinned(std::uint32_t page, bool pinned) {
  int e = EntryOf(page);
  if (e < 0) return;
  Mark(e, cache_[static_cast<std::size_t>(e)].Clean, pinned);
  if (pinned && page != 1) pins_.push_back(page);
}

// Unpins every page an insert or delete pinned (the root stays pinned), also
// when the operation stopped early.
void TbxIndex::ReleasePins() {
  for (std::uint32_t page : pins_) {
    int e = EntryOf(page);
    if (e >= 0 && page != 1) Mark(e, cache_[static_cast<std::size_t>(e)].Clean, false);
  }
  pins_.clear();
}

// Exchanges the contents of two cached pages (the entries keep their page numbers).
void TbxIndex::SwapBuffers(std::uint32_t a, std::uint32_t b) {
  int ea = EntryOf(a), eb = EntryOf(b);
  if (ea < 0 || eb < 0 || ea == eb) return;
  std::array<std::uint8_t, kTbxPageSize> held;
  std::memcpy(held.data(), EntryBuffer(ea), kTbxPageSize);
  std::memcpy(EntryBuffer(ea), EntryBuffer(eb), kTbxPageSize);
  std::memcpy(EntryBuffer(eb), held.data(), kTbxPageSize);
}

void TbxIndex::BlockRelease::operator()(std::uint8_t* block) const {
#if defined(__linux__)
  if (Mapped) {
    ::munmap(block, Bytes);
    return;
  }
#endif
  delete[] block;
}

// Adds a cache entry (not in use, its buffer zeroed), and a block of buffers
// when the last one is full: mapped memory aligned to its size and asked to be
// a huge page, else an ordinary array. False when no memory is left.
bool TbxIndex::AddEntry() {
  int k = static_cast<int>(cache_.size()) - kTbxCachePages;
  if (k >= 0 && k % kBlockPages == 0) {
    PageBlock block;
#if defined(__linux__)
    void* area = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area != MAP_FAILED) {
      auto start = reinterpret_cast<std::uintptr_t>(area);
      std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
      if (aligned > start) ::munmap(area, aligned - start);
      std::size_t after = start + 2 * kBlockBytes - (aligned + kBlockBytes);
      if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + kBlockBytes), after);
      auto* base = reinterpret_cast<std::uint8_t*>(aligned);
#if defined(MADV_HUGEPAGE)
      ::madvise(base, kBlockBytes, MADV_HUGEPAGE);
#endif
      block = PageBlock(base, BlockRelease{kBlockBytes, true});
    }
#endif
    if (!block)
      block = PageBlock(new (std::nothrow) std::uint8_t[kBlockBytes](),
                        BlockRelease{kBlockBytes, false});
    if (!block) return false;
    blocks_.push_back(std::move(block));
  }
  CacheEntry grown;
  grown.Clean = false;  // put in the reuse chain once marked
  cache_.push_back(grown);
  return true;
}

// The cache of normal use: 5 entries, the root read into the first one, clean
// and pinned. Empty follows the root's entry count.
void TbxIndex::SetUpCache() {
  FreeCache();
  cache_.resize(kTbxCachePages);
  first_pages_.reset(new std::uint8_t[static_cast<std::size_t>(kTbxCachePages) * kTbxPageSize]());
  in_use_ = 1;
  Touch(0);
  handle_->Seek(kTbxPageSize);
  handle_->ReadExact(EntryBuffer(0), kTbxPageSize);
  if (!CheckIo()) {
    FreeCache();
    return;
  }
  cache_[0].Page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
  if (Count(EntryBuffer(0)) == 0)
    flags_ |= kEmpty;
  else
    flags_ &= ~kEmpty;
}

// Drops every cache entry and buffer.
void TbxIndex::FreeCache() {
  ++shape_;
  cache_.clear();
  blocks_.clear();
  first_pages_.reset();
  where_.clear();
  pins_.clear();
  in_use_ = 0;
  used_ = reusable_ = Chain();
}

// After the tree was reset: the root (given contents) is the only entry in
// use, clean and pinned; the other entries hold nothing.
void TbxIndex::KeepOnlyRoot(std::uint8_t* root_contents) {
  ++shape_;
  leaf_depth_ = 1;
  std::memcpy(EntryBuffer(0), root_contents, kTbxPageSize);
  where_.clear();
  pins_.clear();
  for (auto& c : cache_) {
    c.Page = 0;
    c.Clean = true;
    c.Pinned = false;
    c.Reusable = false;
    c.Use = c.Reuse = Links();
  }
  used_ = reusable_ = Chain();
  in_use_ = 1;
  Touch(0);
  cache_[0].Page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
}

// Writes every dirty page in use, in ascending page order, and marks it
// clean; runs of consecutive pages go out in one write each. False on an I/O
// failure (the code is then set).
bool TbxIndex::WriteBack() {
  std::vector<int> dirty;
  for (int e = 0; e < in_use_; ++e)
    if (!cache_[e].Clean && cache_[e].Page != 0) dirty.push_back(e);
  std::sort(dirty.begin(), dirty.end(),
            [&](int a, int b) { return cache_[a].Page < cache_[b].Page; });
  std::vector<std::uint8_t> run;
  for (std::size_t k = 0; k < dirty.size();) {
    std::size_t end = k + 1;
    while (end < dirty.size() && cache_[dirty[end]].Page == cache_[dirty[end - 1]].Page + 1) ++end;
    if (end - k == 1) {
      if (!WriteEntry(dirty[k])) return false;
      k = end;
      continue;
    }
    run.resize((end - k) * kTbxPageSize);
    for (std::size_t m = k; m < end; ++m)
      std::memcpy(run.data() + (m - k) * kTbxPageSize, EntryBuffer(dirty[m]), kTbxPageSize);
    handle_->Seek(static_cast<std::uint64_t>(cache_[dirty[k]].Page) * kTbxPageSize);
    handle_->Write(run.data(), run.size());
    if (!CheckIo()) return false;
    for (std::size_t m = k; m < end; ++m) {
      int e = dirty[m];
      Mark(e, true, cache_[e].Pinned);
      if (cache_[e].Page == LastPage() + 1) SetHeaderWord32(kHdrLast, cache_[e].Page);
    }
    k = end;
  }
  return true;
}

}  // namespace db
