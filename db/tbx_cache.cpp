// The page cache of an index (tbx_cache.h): the use order and the reuse
// chain, reads and write-backs, the free list, and the blocks a rebuild adds.
#include "db/tbx_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "db/errors.h"
#include "db/tbx.h"
#include "db/tbx_page.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

namespace {

constexpr std::uint32_t kNewPageNumber = 0xFFFFFFFFu;
constexpr std::size_t kWritePages = 4096;  // pages of one write in WriteBack (4 MiB)

}  // namespace

TbxPageCache::~TbxPageCache() = default;

std::uint32_t TbxPageCache::LastPage() const { return HeaderLastPage(header_); }

// Takes cache entry e out of a chain (the use order or the reuse chain).
void TbxPageCache::Unlink(Chain& chain, Links Entry::*links, int e) {
  Links& l = entries_[e].*links;
  if (l.Newer >= 0)
    (entries_[l.Newer].*links).Older = l.Older;
  else if (chain.Newest == e)
    chain.Newest = l.Older;
  if (l.Older >= 0)
    (entries_[l.Older].*links).Newer = l.Newer;
  else if (chain.Oldest == e)
    chain.Oldest = l.Newer;
  l.Newer = l.Older = -1;
}

// Puts cache entry e at the front of a chain (the most recent).
void TbxPageCache::LinkFront(Chain& chain, Links Entry::*links, int e) {
  Links& l = entries_[e].*links;
  l.Newer = -1;
  l.Older = chain.Newest;
  if (chain.Newest >= 0) (entries_[chain.Newest].*links).Newer = e;
  chain.Newest = e;
  if (chain.Oldest < 0) chain.Oldest = e;
}

// Entry e was just used: it goes to the front of the use order, and of the
// reuse chain when it is in that.
void TbxPageCache::Touch(int e) {
  if (used_.Newest != e) {
    Unlink(used_, &Entry::Use, e);
    LinkFront(used_, &Entry::Use, e);
  }
  if (entries_[e].Reusable && reusable_.Newest != e) {
    Unlink(reusable_, &Entry::Reuse, e);
    LinkFront(reusable_, &Entry::Reuse, e);
  }
}

// Puts entry e in the reuse chain (at the front) when it is in use, clean and
// unpinned, and takes it out otherwise. The chain spares the search for a
// reusable page through the whole cache: its oldest entry is the clean
// unpinned page that has gone longest without use or without being written.
void TbxPageCache::UpdateReuse(int e) {
  Entry& c = entries_[e];
  bool reusable = e < in_use_ && c.Clean && !c.Pinned;
  if (reusable == c.Reusable) return;
  c.Reusable = reusable;
  if (reusable)
    LinkFront(reusable_, &Entry::Reuse, e);
  else
    Unlink(reusable_, &Entry::Reuse, e);
}

std::uint32_t TbxPageCache::NewestPage() const {
  return used_.Newest >= 0 ? entries_[used_.Newest].Page : 0;
}

// Writes a cache entry's page and marks it clean; last page follows a page
// written just past it. False on an I/O failure (the code is then set).
bool TbxPageCache::WriteEntry(int e) {
  Entry& c = entries_[e];
  file_->Handle()->Seek(static_cast<std::uint64_t>(c.Page) * kTbxPageSize);
  file_->Handle()->Write(EntryBuffer(e), kTbxPageSize);
  if (!file_->CheckIo()) return false;
  Mark(e, true, c.Pinned);
  if (c.Page == LastPage() + 1) SetHeaderLastPage(header_, c.Page);
  return true;
}

// The last way to find room in a full cache: write a page back and reuse its
// entry. Prefers unpinned pages from the least recently used end; writes a
// pinned dirty page when nothing else is left and looks again. 301 when every
// entry is pinned and clean.
bool TbxPageCache::MakeRoom(int* chosen) {
  for (;;) {
    int pick = -1;
    for (int x = used_.Oldest; x >= 0; x = entries_[x].Use.Newer)
      if (!entries_[x].Pinned && entries_[x].Page <= LastPage() + 1) {
        pick = x;
        break;
      }
    if (pick < 0)
      for (int x = used_.Oldest; x >= 0; x = entries_[x].Use.Newer)
        if (!entries_[x].Clean && entries_[x].Page <= LastPage() + 1) {
          pick = x;
          break;
        }
    if (pick < 0) {
      SetDbError(kDbNoMemory);
      return false;
    }
    if (!entries_[pick].Clean && !WriteEntry(pick)) return false;
    if (!entries_[pick].Pinned) {
      *chosen = pick;
      return true;
    }
  }
}

// Sets an entry's flags, keeping the reuse chain in step.
void TbxPageCache::Mark(int e, bool clean, bool pinned) {
  Entry& c = entries_[static_cast<std::size_t>(e)];
  c.Clean = clean;
  c.Pinned = pinned;
  UpdateReuse(e);
}

// Records that cache entry e holds the page.
void TbxPageCache::MapPage(std::uint32_t page, int e) {
  if (page >= where_.size()) where_.resize(static_cast<std::size_t>(page) + 1, -1);
  where_[page] = e;
}

std::uint8_t* TbxPageCache::New() { return Load(kNewPageNumber); }

// A miss (Get found the page not cached) takes a free entry, the oldest of
// the reuse chain (a clean unpinned page), a new entry while the cache may
// grow, or writes a page back.
std::uint8_t* TbxPageCache::Load(std::uint32_t page) {
  if (file_->Handle() == nullptr || entries_.empty()) {
    SetDbError(kDbFileNotOpen);
    return nullptr;
  }
  int e = -1;
  if (in_use_ < static_cast<int>(entries_.size())) {
    e = in_use_++;
    Mark(e, entries_[static_cast<std::size_t>(e)].Clean, false);
  } else {
    e = reusable_.Oldest;
    if (e < 0 && entries_.size() < growth_limit_ && AddEntry()) e = in_use_++;
    if (e < 0 && !MakeRoom(&e)) return nullptr;
    std::uint32_t old = entries_[static_cast<std::size_t>(e)].Page;
    if (EntryOf(old) == e) where_[old] = -1;
  }
  Touch(e);
  Entry& c = entries_[static_cast<std::size_t>(e)];
  std::uint8_t* buffer = EntryBuffer(e);
  c.Page = 0;
  Mark(e, true, c.Pinned);
  std::uint32_t number = page;
  if (page == kNewPageNumber) {
    std::uint32_t head = HeaderFreeHead(header_);
    if (head != 0) {
      if (head < 2 || head > LastPage()) {
        SetDbError(kDbIndexDamaged);
        return nullptr;
      }
      std::uint8_t link[kFreeLinkBytes] = {};
      file_->Handle()->Seek(static_cast<std::uint64_t>(head) * kTbxPageSize);
      file_->Handle()->ReadExact(link, kFreeLinkBytes);
      if (!file_->CheckIo()) return nullptr;
      SetHeaderFreeHead(header_, FreeLink(link));
      number = head;
    } else {
      if (LastPage() >= kTbxMaxPages) {  // a header beyond the most pages is damaged
        SetDbError(kDbIndexDamaged);
        return nullptr;
      }
      number = LastPage() + 1;
      SetHeaderLastPage(header_, number);
    }
    std::memset(buffer, 0, kTbxPageSize);
    Mark(e, false, false);
  } else {
    file_->Handle()->Seek(static_cast<std::uint64_t>(page) * kTbxPageSize);
    file_->Handle()->ReadExact(buffer, kTbxPageSize);
    if (!file_->CheckIo()) return nullptr;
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
    entries_[static_cast<std::size_t>(dup)].Page = 0;
    Mark(dup, true, false);
  }
  MapPage(number, e);
  c.Page = number;
  return buffer;
}

void TbxPageCache::Free(std::uint32_t page) {
  std::uint8_t link[kFreeLinkBytes];
  SetFreeLink(link, HeaderFreeHead(header_));
  file_->Handle()->Seek(static_cast<std::uint64_t>(page) * kTbxPageSize);
  file_->Handle()->Write(link, kFreeLinkBytes);
  if (!file_->CheckIo()) return;
  SetHeaderFreeHead(header_, page);
}

void TbxPageCache::SetClean(std::uint32_t page, bool clean) {
  int e = EntryOf(page);
  if (e >= 0) Mark(e, clean, entries_[static_cast<std::size_t>(e)].Pinned);
}

void TbxPageCache::SetPinned(std::uint32_t page, bool pinned) {
  int e = EntryOf(page);
  if (e < 0) return;
  Mark(e, entries_[static_cast<std::size_t>(e)].Clean, pinned);
  if (pinned && page != 1) pins_.push_back(page);
}

void TbxPageCache::ReleasePins() {
  for (std::uint32_t page : pins_) {
    int e = EntryOf(page);
    if (e >= 0 && page != 1) Mark(e, entries_[static_cast<std::size_t>(e)].Clean, false);
  }
  pins_.clear();
}

void TbxPageCache::Swap(std::uint32_t a, std::uint32_t b) {
  int ea = EntryOf(a), eb = EntryOf(b);
  if (ea < 0 || eb < 0 || ea == eb) return;
  std::array<std::uint8_t, kTbxPageSize> held;
  std::memcpy(held.data(), EntryBuffer(ea), kTbxPageSize);
  std::memcpy(EntryBuffer(ea), EntryBuffer(eb), kTbxPageSize);
  std::memcpy(EntryBuffer(eb), held.data(), kTbxPageSize);
}

void TbxPageCache::BlockRelease::operator()(std::uint8_t* block) const {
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
bool TbxPageCache::AddEntry() {
  int k = static_cast<int>(entries_.size()) - kTbxCachePages;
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
  Entry grown;
  grown.Clean = false;  // put in the reuse chain once marked
  entries_.push_back(grown);
  return true;
}

bool TbxPageCache::Start() {
  Clear();
  entries_.resize(kTbxCachePages);
  first_pages_.reset(new std::uint8_t[static_cast<std::size_t>(kTbxCachePages) * kTbxPageSize]());
  in_use_ = 1;
  Touch(0);
  file_->Handle()->Seek(kTbxPageSize);
  file_->Handle()->ReadExact(EntryBuffer(0), kTbxPageSize);
  if (!file_->CheckIo()) {
    Clear();
    return false;
  }
  entries_[0].Page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
  return true;
}

void TbxPageCache::Clear() {
  entries_.clear();
  blocks_.clear();
  first_pages_.reset();
  where_.clear();
  pins_.clear();
  in_use_ = 0;
  used_ = reusable_ = Chain();
}

void TbxPageCache::KeepOnlyRoot(const std::uint8_t* root_contents) {
  std::memcpy(EntryBuffer(0), root_contents, kTbxPageSize);
  where_.clear();
  pins_.clear();
  for (auto& c : entries_) {
    c.Page = 0;
    c.Clean = true;
    c.Pinned = false;
    c.Reusable = false;
    c.Use = c.Reuse = Links();
  }
  used_ = reusable_ = Chain();
  in_use_ = 1;
  Touch(0);
  entries_[0].Page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
}

bool TbxPageCache::WriteBack() {
  std::vector<int> dirty;
  for (int e = 0; e < in_use_; ++e)
    if (!entries_[e].Clean && entries_[e].Page != 0) dirty.push_back(e);
  std::sort(dirty.begin(), dirty.end(),
            [&](int a, int b) { return entries_[a].Page < entries_[b].Page; });
  std::vector<std::uint8_t> run;
  for (std::size_t k = 0; k < dirty.size();) {
    std::size_t end = k + 1;
    while (end < dirty.size() && entries_[dirty[end]].Page == entries_[dirty[end - 1]].Page + 1)
      ++end;
    if (end - k == 1) {
      if (!WriteEntry(dirty[k])) return false;
      k = end;
      continue;
    }
    // A run of consecutive pages goes out in writes of up to 4 MiB, each
    // copied together first: a whole grown tree in a few hundred writes.
    file_->Handle()->Seek(static_cast<std::uint64_t>(entries_[dirty[k]].Page) * kTbxPageSize);
    for (std::size_t from = k; from < end;) {
      std::size_t to = std::min(end, from + kWritePages);
      run.resize((to - from) * kTbxPageSize);
      for (std::size_t m = from; m < to; ++m)
        std::memcpy(run.data() + (m - from) * kTbxPageSize, EntryBuffer(dirty[m]), kTbxPageSize);
      file_->Handle()->Write(run.data(), run.size());
      if (!file_->CheckIo()) return false;
      from = to;
    }
    for (std::size_t m = k; m < end; ++m) {
      int e = dirty[m];
      Mark(e, true, entries_[e].Pinned);
      if (entries_[e].Page == LastPage() + 1) SetHeaderLastPage(header_, entries_[e].Page);
    }
    k = end;
  }
  return true;
}

}  // namespace db
