// TbxIndex: keys, the page cache, construction and the B-tree operations; the
// file layout is described in tbx.h.
#include "db/tbx.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/files.h"

namespace db {

namespace {

constexpr std::uint32_t kNewPageNumber = 0xFFFFFFFFu;
constexpr int kSlot = 32;
// Offsets in the header.
constexpr int kHdrRoot = 11, kHdrFree = 15, kHdrLast = 19, kHdrKeyField = 23, kHdrKeyType = 43;
// How far the cache may grow during a rebuild: by default 64 MiB of pages,
// which holds the whole tree of about 1,300,000 keys, so that a rebuild up to
// that size writes every page once, in the final flush.
std::size_t g_cache_growth_limit = kRebuildCachePagesDefault;
// The buffers the cache gains in a rebuild come in blocks of 2 MiB, each one
// huge page where the system offers them: a tree larger than the processor's
// caches then costs no address translation misses on top of its memory reads.
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
constexpr int kBlockPages = static_cast<int>(kBlockBytes / kTbxPageSize);
// The most pages a file may have (4 GB); a header beyond it is damaged.
constexpr std::uint32_t kMaxPages = 1u << 22;

bool g_cache_may_grow = false;
std::vector<std::uint8_t> g_sort_buffer;

std::uint32_t Rd32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Wr32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
std::uint16_t Rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Wr16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Node access. Entry i lives in slot i; the leftmost child (the child of the
// imaginary entry 0) shares the child position of slot 0.
int Count(const std::uint8_t* node) { return Rd16(node + 28); }
void SetCount(std::uint8_t* node, int n) { Wr16(node + 28, static_cast<std::uint16_t>(n)); }
std::uint32_t Child(const std::uint8_t* node, int i) { return Rd32(node + kSlot * i + 24); }
void SetChild(std::uint8_t* node, int i, std::uint32_t page) { Wr32(node + kSlot * i + 24, page); }
std::int32_t Rec(const std::uint8_t* node, int i) { return static_cast<std::int32_t>(Rd32(node + kSlot * i + 28)); }
bool IsLeaf(const std::uint8_t* node) { return Child(node, 0) == 0; }

using Slot = std::array<std::uint8_t, kSlot>;
Slot GetSlot(const std::uint8_t* node, int i) {
  Slot s;
  std::memcpy(s.data(), node + kSlot * i, kSlot);
  return s;
}
void PutSlot(std::uint8_t* node, int i, const Slot& s) { std::memcpy(node + kSlot * i, s.data(), kSlot); }
// Copies key and record number of a slot, keeping the child of the target.
void PutKeyAndRecord(std::uint8_t* node, int i, const Slot& s) {
  std::memcpy(node + kSlot * i, s.data(), 24);
  std::memcpy(node + kSlot * i + 28, s.data() + 28, 4);
}
void SetSlotChild(Slot* s, std::uint32_t page) { Wr32(s->data() + 24, page); }
std::uint32_t SlotChild(const Slot& s) { return Rd32(s.data() + 24); }

int CompareViews(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Eight bytes loaded from memory as a number that orders like the bytes.
std::uint64_t InByteOrder(std::uint64_t loaded) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(loaded);
#else
  return loaded;
#endif
}

char UpperAscii(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

}  // namespace

// --- Keys ----------------------------------------------------------------------------

namespace {

// One examined character of a character key: its letters (two for the German
// ones, none for a character that is removed).
void FoldCharacter(unsigned char c, char* one, char* two) {
  *one = *two = 0;
  switch (c) {
    case 0x84: case 0x8E: *one = 'A'; *two = 'E'; break;
    case 0x94: case 0x99: *one = 'O'; *two = 'E'; break;
    case 0x81: case 0x9A: *one = 'U'; *two = 'E'; break;
    case 0xE1: *one = 'S'; *two = 'S'; break;
    case 0xA0: case 0x85: case 0x83: case 0x86: case 0x8F: *one = 'A'; break;
    case 0x82: case 0x8A: case 0x88: case 0x90: *one = 'E'; break;
    case 0xA1: case 0x8D: case 0x8B: case 0x8C: *one = 'I'; break;
    case 0xA2: case 0x95: case 0x93: *one = 'O'; break;
    case 0xA3: case 0x97: case 0x96: *one = 'U'; break;
    case 0x87: case 0x80: *one = 'C'; break;
    case 0xA4: case 0xA5: *one = 'N'; break;
    case 0x98: *one = 'Y'; break;
    default:
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) *one = static_cast<char>(c);
      break;
  }
}

bool SpeltOut(unsigned char c) {
  return c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x81 || c == 0x9A || c == 0xE1;
}

// Field text in, character key out (at most 255 characters). The walk: each
// examined character is replaced by its letters or removed; after a removal the
// next character takes the removed one's place and is passed over unexamined.
std::string CharacterKeyOf(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return "";
  std::size_t first = text.find_first_not_of(' ');
  std::string_view trimmed = text.substr(first, std::min<std::size_t>(last - first + 1, 255));
  char one = 0, two = 0;
  if (std::none_of(trimmed.begin(), trimmed.end(), [](char c) { return SpeltOut(static_cast<unsigned char>(c)); })) {
    // No character grows into two, so the key is never longer than the text
    // and can be written in one pass.
    std::string key;
    key.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size();) {
      FoldCharacter(static_cast<unsigned char>(UpperAscii(static_cast<unsigned char>(trimmed[i]))), &one, &two);
      if (one == 0) {
        if (i + 1 < trimmed.size()) key += trimmed[i + 1];
        i += 2;
      } else {
        key += one;
        i += 1;
      }
    }
    return key;
  }
  std::string s(trimmed);
  std::size_t pos = 0;  // 0-based; position pos + 1 in the walk's terms
  while (pos < s.size()) {
    FoldCharacter(static_cast<unsigned char>(UpperAscii(static_cast<unsigned char>(s[pos]))), &one, &two);
    if (one == 0) {
      s.erase(pos, 1);
      pos += 1;  // the character that slid in stays as it is
      continue;
    }
    s[pos] = one;
    if (two != 0 && pos + 2 < 255) {
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos) + 1, two);
      if (s.size() > 255) s.resize(255);
      pos += 2;
    } else {
      pos += 1;
    }
  }
  return s;
}

}  // namespace

std::string CharacterKey(const std::string& text) { return CharacterKeyOf(text); }

// N field text in, key out: a length byte in front of the digits, so that
// longer numbers sort later; negative numbers complemented so that a larger
// magnitude sorts first.
std::string NumericKey(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  std::string s = first == std::string::npos ? std::string() : text.substr(first);
  std::size_t dot = s.find('.');
  if (dot != std::string::npos) s.erase(dot, 1);
  if (s.empty()) return s;
  if (s[0] == '-') {
    std::size_t length = s.size();
    s[0] = static_cast<char>(0x40 - length);
    for (std::size_t k = 1; k < s.size(); ++k)
      s[k] = static_cast<char>(0x40 - static_cast<unsigned char>(s[k]));
    return s;
  }
  return std::string(1, static_cast<char>(0x40 + s.size())) + s;
}

// Field type and text in, the key out: C and N transformed, other types as they stand.
std::string KeyOfText(char type, const std::string& text) {
  if (type == 'C') return CharacterKey(text);
  if (type == 'N') return NumericKey(text);
  return text;
}

namespace {

// KeyOfText of a piece of a record, without a copy for character keys.
std::string KeyOfPiece(char type, std::string_view text) {
  if (type == 'C') return CharacterKeyOf(text);
  return KeyOfText(type, std::string(text));
}

}  // namespace

int CompareKeys(const std::string& a, const std::string& b) { return CompareViews(a, b); }

// --- Sort buffer -------------------------------------------------------------------------

void InitSortBuffer() { g_sort_buffer.assign(kSortBufferDefault, 0); }

// Size in bytes (at most 65535) in; the new buffer holds at least 16384 bytes.
void SetSortBufferSize(std::uint32_t size) {
  std::uint32_t n = std::max<std::uint32_t>(std::min<std::uint32_t>(size, 65535), kSortBufferDefault);
  g_sort_buffer.assign(n, 0);
}

void SetRebuildCachePages(std::uint32_t pages) { g_cache_growth_limit = pages; }

// The sort buffer's size in bytes (allocating the default one when none exists).
std::uint32_t SortBufferSize() {
  if (g_sort_buffer.empty()) InitSortBuffer();
  return static_cast<std::uint32_t>(g_sort_buffer.size());
}

// --- Construction -----------------------------------------------------------------------

namespace {

// Name in, the expanded index file name out: cut to 79 characters, ".TBX"
// added when there is no extension.
std::string IndexFileName(const std::string& name) {
  std::string n = name.size() > kDbMaxName ? name.substr(0, kDbMaxName) : name;
  std::string expanded = platform::ExpandFileName(n);
  std::string dir, base, ext;
  platform::SplitPath(expanded, &dir, &base, &ext);
  if (ext.empty()) expanded += ".TBX";
  return expanded;
}

std::string Upper(std::string s) {
  for (char& c : s) c = UpperAscii(static_cast<unsigned char>(c));
  return s;
}

}  // namespace

TbxIndex::TbxIndex(std::string expanded_name, DbfFile* data) : DbFile(std::move(expanded_name)), data_(data) {
  path_.fill(0);
  path_[1] = 1;
}

// An index destroyed while open is closed first, so that no page written only
// to the cache is lost; a pending engine error is kept.
TbxIndex::~TbxIndex() {
  if (handle_ == nullptr) return;
  DbErrorSetAside aside;
  Close();
}

// Name, key field name and data file in; a closed, empty index out (see tbx.h).
// The file: the header, 960 zero bytes, and an empty root page.
std::unique_ptr<TbxIndex> CreateTbx(const std::string& name, const std::string& key_field, DbfFile* data) {
  if (!DbEntryCheck()) return nullptr;
  if (data == nullptr) {
    SetDbError(kDbIndexWithoutData);
    return nullptr;
  }
  std::string expanded;
  if (!TbxIndex::PrepareName(IndexFileName(name), &expanded)) return nullptr;
  std::unique_ptr<TbxIndex> index(new TbxIndex(expanded, data));
  auto& h = index->header_;
  h.fill(0);
  std::memcpy(h.data(), "TBX", 3);
  Wr16(h.data() + 3, 255);
  Wr16(h.data() + 5, kTbxPageSize);
  Wr16(h.data() + 7, kTbxMaxKey);
  Wr16(h.data() + 9, kTbxMaxEntries);
  index->ResetHeaderTree();
  std::string field = Upper(key_field.size() > 10 ? key_field.substr(0, 10) : key_field);
  if (!field.empty()) {
    bool found = false;
    for (int n = 1; n <= data->FieldCount() && !found; ++n) {
      db::FieldDescriptor fd = data->FieldDescriptor(n);
      std::memcpy(h.data() + 32, &fd, 32);
      Wr16(h.data() + kHdrKeyField, static_cast<std::uint16_t>(n));
      found = fd.Name() == field;
    }
    if (!DbEntryCheck()) return nullptr;
    if (!found) {
      SetDbError(kDbFieldNameNotFound);
      return nullptr;
    }
  }
  {
    platform::File f(expanded);
    std::vector<std::uint8_t> zeros(2 * kTbxPageSize - 64, 0);
    f.Rewrite();
    f.Write(h.data(), h.size());
    f.Write(zeros.data(), zeros.size());
    f.Close();
    int status = platform::TakeIoStatus();
    if (status != 0) {
      platform::DeleteFile(expanded);
      platform::TakeIoStatus();
      SetDbIoError(static_cast<std::uint16_t>(status), expanded);
      return nullptr;
    }
  }
  index->path_[0] = 0;
  index->path_[1] = 1;
  index->depth_ = 1;
  index->flags_ = TbxIndex::kEmpty;
  return index;
}

// Name and data file in; the index of an existing file out, closed (see tbx.h).
// Empty is set when the root page holds no entry.
std::unique_ptr<TbxIndex> OpenTbx(const std::string& name, DbfFile* data) {
  if (!DbEntryCheck()) return nullptr;
  if (data == nullptr) {
    SetDbError(kDbIndexWithoutData);
    return nullptr;
  }
  std::string expanded;
  if (!TbxIndex::PrepareName(IndexFileName(name), &expanded)) return nullptr;
  std::unique_ptr<TbxIndex> index(new TbxIndex(expanded, data));
  platform::File f(expanded);
  if (!f.ResetReadOnly()) {
    platform::TakeIoStatus();
    SetDbError(kDbNotIndexFile);
    return nullptr;
  }
  std::uint64_t size = f.Size();
  std::array<std::uint8_t, kTbxPageSize> root{};
  if (platform::IoStatus() == 0 && size >= 2u * kTbxPageSize) {
    f.ReadExact(index->header_.data(), index->header_.size());
    if (platform::IoStatus() == 0 && std::memcmp(index->header_.data(), "TBX", 3) == 0) {
      f.Seek(kTbxPageSize);
      f.ReadExact(root.data(), root.size());
    } else {
      size = 0;
    }
  }
  f.Close();
  if (!DbCheckIo(expanded)) return nullptr;
  if (size < 2u * kTbxPageSize) {
    SetDbError(kDbNotIndexFile);
    return nullptr;
  }
  index->path_[0] = 0;
  index->path_[1] = 1;
  index->depth_ = 1;
  index->flags_ = Count(root.data()) == 0 ? TbxIndex::kEmpty : 0;
  return index;
}

// --- Header ------------------------------------------------------------------------------

std::uint32_t TbxIndex::HeaderWord32(int offset) const { return Rd32(header_.data() + offset); }
void TbxIndex::SetHeaderWord32(int offset, std::uint32_t value) { Wr32(header_.data() + offset, value); }
int TbxIndex::KeyFieldNumber() const { return Rd16(header_.data() + kHdrKeyField); }
std::uint32_t TbxIndex::LastPage() const { return HeaderWord32(kHdrLast); }
std::uint32_t TbxIndex::FreeListHead() const { return HeaderWord32(kHdrFree); }

// An empty tree: root 1, no free pages, last page 1.
void TbxIndex::ResetHeaderTree() {
  SetHeaderWord32(kHdrRoot, 1);
  SetHeaderWord32(kHdrFree, 0);
  SetHeaderWord32(kHdrLast, 1);
}

// --- Page cache ------------------------------------------------------------------------

// Takes cache entry e out of a chain (the use order or the reuse chain).
void TbxIndex::Unlink(Chain& chain, Links CacheEntry::*links, int e) {
  Links& l = cache_[e].*links;
  if (l.newer >= 0) (cache_[l.newer].*links).older = l.older; else if (chain.newest == e) chain.newest = l.older;
  if (l.older >= 0) (cache_[l.older].*links).newer = l.newer; else if (chain.oldest == e) chain.oldest = l.newer;
  l.newer = l.older = -1;
}

// Puts cache entry e at the front of a chain (the most recent).
void TbxIndex::LinkFront(Chain& chain, Links CacheEntry::*links, int e) {
  Links& l = cache_[e].*links;
  l.newer = -1;
  l.older = chain.newest;
  if (chain.newest >= 0) (cache_[chain.newest].*links).newer = e;
  chain.newest = e;
  if (chain.oldest < 0) chain.oldest = e;
}

// Entry e was just used: it goes to the front of the use order, and of the
// reuse chain when it is in that.
void TbxIndex::Touch(int e) {
  if (used_.newest != e) {
    Unlink(used_, &CacheEntry::use, e);
    LinkFront(used_, &CacheEntry::use, e);
  }
  if (cache_[e].reusable && reusable_.newest != e) {
    Unlink(reusable_, &CacheEntry::reuse, e);
    LinkFront(reusable_, &CacheEntry::reuse, e);
  }
}

// Puts entry e in the reuse chain (at the front) when it is in use, clean and
// unpinned, and takes it out otherwise. The chain spares the search for a
// reusable page through the whole cache: its oldest entry is the clean
// unpinned page that has gone longest without use or without being written.
void TbxIndex::UpdateReuse(int e) {
  CacheEntry& c = cache_[e];
  bool reusable = e < in_use_ && c.clean && !c.pinned;
  if (reusable == c.reusable) return;
  c.reusable = reusable;
  if (reusable) LinkFront(reusable_, &CacheEntry::reuse, e);
  else Unlink(reusable_, &CacheEntry::reuse, e);
}

std::uint32_t TbxIndex::PageOfNewest() const { return used_.newest >= 0 ? cache_[used_.newest].page : 0; }

// Writes a cache entry's page and marks it clean; last page follows a page
// written just past it. False on an I/O failure (the code is then set).
bool TbxIndex::WriteEntry(int e) {
  CacheEntry& c = cache_[e];
  handle_->Seek(static_cast<std::uint64_t>(c.page) * kTbxPageSize);
  handle_->Write(EntryBuffer(e), kTbxPageSize);
  if (!CheckIo()) return false;
  Mark(e, true, c.pinned);
  if (c.page == LastPage() + 1) SetHeaderWord32(kHdrLast, c.page);
  return true;
}

// The last way to find room in a full cache: write a page back and reuse its
// entry. Prefers unpinned pages from the least recently used end; writes a
// pinned dirty page when nothing else is left and looks again. 301 when every
// entry is pinned and clean.
bool TbxIndex::MakeRoom(int* chosen) {
  for (;;) {
    int pick = -1;
    for (int x = used_.oldest; x >= 0; x = cache_[x].use.newer)
      if (!cache_[x].pinned && cache_[x].page <= LastPage() + 1) { pick = x; break; }
    if (pick < 0)
      for (int x = used_.oldest; x >= 0; x = cache_[x].use.newer)
        if (!cache_[x].clean && cache_[x].page <= LastPage() + 1) { pick = x; break; }
    if (pick < 0) {
      SetDbError(kDbNoMemory);
      return false;
    }
    if (!cache_[pick].clean && !WriteEntry(pick)) return false;
    if (!cache_[pick].pinned) {
      *chosen = pick;
      return true;
    }
  }
}

// Sets an entry's flags, keeping the reuse chain in step.
void TbxIndex::Mark(int e, bool clean, bool pinned) {
  CacheEntry& c = cache_[static_cast<std::size_t>(e)];
  c.clean = clean;
  c.pinned = pinned;
  UpdateReuse(e);
}

// The cache entry holding a page, or -1.
int TbxIndex::EntryOf(std::uint32_t page) const {
  return page < where_.size() ? where_[page] : -1;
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
    Mark(e, cache_[static_cast<std::size_t>(e)].clean, false);
  } else {
    e = reusable_.oldest;
    if (e < 0 && g_cache_may_grow && cache_.size() < g_cache_growth_limit && AddEntry()) e = in_use_++;
    if (e < 0 && !MakeRoom(&e)) return nullptr;
    std::uint32_t old = cache_[static_cast<std::size_t>(e)].page;
    if (EntryOf(old) == e) where_[old] = -1;
  }
  Touch(e);
  CacheEntry& c = cache_[static_cast<std::size_t>(e)];
  std::uint8_t* buffer = EntryBuffer(e);
  c.page = 0;
  Mark(e, true, c.pinned);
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
      SetHeaderWord32(kHdrFree, Rd32(link));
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
    for (int i = 1; i <= n && !bad; ++i) bad = node[kSlot * i] > kTbxMaxKey;
    if (bad) {
      SetDbError(kDbIndexDamaged);
      return nullptr;
    }
  }
  // A page number handed out again (a freed page reused) may still name a
  // stale entry; that one no longer holds the page.
  int dup = EntryOf(number);
  if (dup >= 0 && dup != e) {
    cache_[static_cast<std::size_t>(dup)].page = 0;
    Mark(dup, true, false);
  }
  MapPage(number, e);
  c.page = number;
  return buffer;
}

// Puts a page at the head of the free list: its first 4 bytes on disk take the
// old head.
void TbxIndex::FreePage(std::uint32_t page) {
  std::uint8_t link[4];
  Wr32(link, FreeListHead());
  handle_->Seek(static_cast<std::uint64_t>(page) * kTbxPageSize);
  handle_->Write(link, 4);
  if (!CheckIo()) return;
  SetHeaderWord32(kHdrFree, page);
}

// Marks a cached page clean (equal to the disk) or dirty; nothing for a page not cached.
void TbxIndex::SetClean(std::uint32_t page, bool clean) {
  int e = EntryOf(page);
  if (e >= 0) Mark(e, clean, cache_[static_cast<std::size_t>(e)].pinned);
}

// Pins or unpins a cached page; a pinned page is never chosen for reuse.
void TbxIndex::SetPinned(std::uint32_t page, bool pinned) {
  int e = EntryOf(page);
  if (e < 0) return;
  Mark(e, cache_[static_cast<std::size_t>(e)].clean, pinned);
  if (pinned && page != 1) pins_.push_back(page);
}

// Unpins every page an insert or delete pinned (the root stays pinned), also
// when the operation stopped early.
void TbxIndex::ReleasePins() {
  for (std::uint32_t page : pins_) {
    int e = EntryOf(page);
    if (e >= 0 && page != 1) Mark(e, cache_[static_cast<std::size_t>(e)].clean, false);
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

// The buffer of cache entry e: the first entries' in their own small block,
// every later one's at its place in the blocks added since.
std::uint8_t* TbxIndex::EntryBuffer(int e) const {
  if (e < kTbxCachePages) return first_pages_.get() + static_cast<std::size_t>(e) * kTbxPageSize;
  int k = e - kTbxCachePages;
  return blocks_[static_cast<std::size_t>(k / kBlockPages)].get() +
         static_cast<std::size_t>(k % kBlockPages) * kTbxPageSize;
}

void TbxIndex::BlockRelease::operator()(std::uint8_t* block) const {
#if defined(__linux__)
  if (mapped) {
    ::munmap(block, bytes);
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
    void* area = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
    if (!block) block = PageBlock(new (std::nothrow) std::uint8_t[kBlockBytes](), BlockRelease{kBlockBytes, false});
    if (!block) return false;
    blocks_.push_back(std::move(block));
  }
  CacheEntry grown;
  grown.clean = false;  // put in the reuse chain once marked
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
  cache_[0].page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
  if (Count(EntryBuffer(0)) == 0) flags_ |= kEmpty; else flags_ &= ~kEmpty;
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
    c.page = 0;
    c.clean = true;
    c.pinned = false;
    c.reusable = false;
    c.use = c.reuse = Links();
  }
  used_ = reusable_ = Chain();
  in_use_ = 1;
  Touch(0);
  cache_[0].page = 1;
  Mark(0, true, true);
  MapPage(1, 0);
}

// --- Open, flush, close ----------------------------------------------------------------

void TbxIndex::Open() {
  if (!DbEntryCheck()) return;
  DbFile::Open();
  if (!DbEntryCheck() || !cache_.empty()) return;
  SetUpCache();
  flags_ &= ~(kBof | kEof);
}

// Writes the dirty pages in ascending page order, then the header, then
// commits the file. Nothing while closed.
void TbxIndex::Flush() {
  if (!DbEntryCheck() || handle_ == nullptr || cache_.empty()) return;
  std::vector<int> dirty;
  for (int e = 0; e < in_use_; ++e)
    if (!cache_[e].clean && cache_[e].page != 0) dirty.push_back(e);
  std::sort(dirty.begin(), dirty.end(), [&](int a, int b) { return cache_[a].page < cache_[b].page; });
  // Runs of consecutive pages go out in one write each, in ascending order.
  std::vector<std::uint8_t> run;
  for (std::size_t k = 0; k < dirty.size();) {
    std::size_t end = k + 1;
    while (end < dirty.size() && cache_[dirty[end]].page == cache_[dirty[end - 1]].page + 1) ++end;
    if (end - k == 1) {
      if (!WriteEntry(dirty[k])) return;
      k = end;
      continue;
    }
    run.resize((end - k) * kTbxPageSize);
    for (std::size_t m = k; m < end; ++m)
      std::memcpy(run.data() + (m - k) * kTbxPageSize, EntryBuffer(dirty[m]), kTbxPageSize);
    handle_->Seek(static_cast<std::uint64_t>(cache_[dirty[k]].page) * kTbxPageSize);
    handle_->Write(run.data(), run.size());
    if (!CheckIo()) return;
    for (std::size_t m = k; m < end; ++m) {
      int e = dirty[m];
      Mark(e, true, cache_[e].pinned);
      if (cache_[e].page == LastPage() + 1) SetHeaderWord32(kHdrLast, cache_[e].page);
    }
    k = end;
  }
  handle_->Seek(0);
  handle_->Write(header_.data(), header_.size());
  if (!CheckIo()) return;
  DbFile::Flush();
}

// Flush, close the file, free the cache.
void TbxIndex::Close() {
  if (!DbEntryCheck()) return;
  if (handle_ == nullptr) {
    FreeCache();
    return;
  }
  Flush();
  DbFile::Close();
  if (handle_ == nullptr) FreeCache();
}

// Close; the name is released once the file is closed.
void TbxIndex::Done() {
  Close();
  if (handle_ == nullptr) name_.clear();
}

// --- Keys of records -----------------------------------------------------------------

std::string TbxIndex::KeyOf(std::int32_t record) {
  if (!DbEntryCheck()) return "";
  std::string text = data_->FieldOfRecord(record, KeyFieldNumber());
  if (PeekDbError() != 0) return "";
  return KeyOfText(static_cast<char>(header_[kHdrKeyType]), text);
}

std::string TbxIndex::KeyOfBuffer() {
  if (!DbEntryCheck()) return "";
  std::string text = KeyFieldNumber() == 0 ? std::string(1, data_->IsDeleted() ? '*' : ' ')
                                           : data_->GetField(KeyFieldNumber());
  if (PeekDbError() != 0) return "";
  return KeyOfText(static_cast<char>(header_[kHdrKeyType]), text);
}

// The key field's descriptor from the data file (empty for the deletion-flag key).
db::FieldDescriptor TbxIndex::KeyField() {
  if (!DbEntryCheck() || KeyFieldNumber() == 0) return db::FieldDescriptor();
  return data_->FieldDescriptor(KeyFieldNumber());
}

void TbxIndex::RebuildProgress(std::int32_t keys_inserted) {
  if (rebuild_observer_) rebuild_observer_(keys_inserted);
}

std::int32_t TbxIndex::RecNo() { return Empty() ? 0 : path_[0]; }
bool TbxIndex::Bof() { return Empty() || (flags_ & kBof) != 0; }
bool TbxIndex::Eof() { return Empty() || (flags_ & kEof) != 0; }

// Sets BOF and EOF as given.
void TbxIndex::SetBoundaryFlags(bool bof, bool eof) {
  flags_ = static_cast<std::uint8_t>((flags_ & ~(kBof | kEof)) | (bof ? kBof : 0) | (eof ? kEof : 0));
}

// --- Tree helpers ---------------------------------------------------------------------

// A node of the tree at the given depth, checked for what a sound index never
// holds (a page outside 1..last page, too deep a walk, more than 30 entries, an
// empty node below the root, a key longer than 23): 355 then, and none. A root
// that has just handed its contents to a new page (growing_root) may be an
// empty node with a child.
std::uint8_t* TbxIndex::LoadNode(std::uint32_t page, int depth, bool growing_root) {
  if (page < 1 || page > LastPage() || depth > kTbxMaxDepth || (depth > 1 && page == 1)) {
    SetDbError(kDbIndexDamaged);
    return nullptr;
  }
  std::uint8_t* node = GetPage(page);
  if (node == nullptr) return nullptr;
  int n = Count(node);
  bool bad = n > kTbxMaxEntries || (n == 0 && (page != 1 || !(IsLeaf(node) || growing_root)));
  if (bad) {
    SetDbError(kDbIndexDamaged);
    return nullptr;
  }
  return node;
}

// Compares entry i of a node with a key: through the stored key, or through
// the record's full key when the stored key has 23 characters and equals the
// key's first 23. *failed is set when reading the full key failed.
// The common case, a difference within the shorter key, is found eight bytes
// at a time (a stored key's 23 bytes never reach beyond its slot).
int TbxIndex::CompareEntry(const std::uint8_t* node, int i, const std::string& key, bool* failed) {
  const std::uint8_t* s = node + kSlot * i + 1;
  const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
  std::size_t length = std::min<std::size_t>(s[-1], kTbxMaxKey);
  std::size_t n = std::min(length, key.size());
  std::size_t at = 0;
  for (; at + 8 <= n; at += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, s + at, 8);
    std::memcpy(&b, k + at, 8);
    if (a != b) return InByteOrder(a) < InByteOrder(b) ? -1 : 1;
  }
  for (; at < n; ++at)
    if (s[at] != k[at]) return s[at] < k[at] ? -1 : 1;
  if (length != kTbxMaxKey || key.size() < static_cast<std::size_t>(kTbxMaxKey))
    return length < key.size() ? -1 : (length > key.size() ? 1 : 0);
  std::string full = KeyOf(Rec(node, i));
  if (PeekDbError() != 0) {
    *failed = true;
    return 0;
  }
  return CompareViews(full, key);
}

// The node at the current depth for a search, with its number of entries;
// none when it cannot be had or is empty (355 then).
std::uint8_t* TbxIndex::SearchNode(int* n) {
  std::uint8_t* node = LoadNode(static_cast<std::uint32_t>(path_[depth_]), depth_);
  *n = node ? Count(node) : 0;
  if (node != nullptr && *n == 0) {
    SetDbError(kDbIndexDamaged);
    return nullptr;
  }
  return node;
}

// SearchNode, then LastNotAbove in it: the node, or none when either failed.
std::uint8_t* TbxIndex::SearchLastNotAbove(const std::string& key, int* lo, int* c) {
  int n = 0;
  std::uint8_t* node = SearchNode(&n);
  if (node == nullptr) return nullptr;
  bool failed = false;
  *lo = LastNotAbove(node, n, key, c, &failed);
  return failed ? nullptr : node;
}

// The search of a node of n (>= 1) entries for the last entry whose key is <=
// key: its number, with c its comparison with the key; when every key is
// greater, entry 1 with c > 0. *failed is set when reading a full key failed.
int TbxIndex::LastNotAbove(const std::uint8_t* node, int n, const std::string& key, int* c, bool* failed) {
  int lo = 1, hi = n;
  do {
    int mid = (lo + hi + 1) / 2;
    for (;;) {
      *c = CompareEntry(node, mid, key, failed);
      if (*failed) return lo;
      if (*c <= 0) {
        lo = mid;
      } else {
        if (mid == hi) {
          hi = hi - 1;
          mid = (lo + hi + 1) / 2;
          continue;
        }
        hi = mid;
      }
      break;
    }
  } while (hi > lo);
  return lo;
}

// The entry (1..n) holding a record number; 0 when none does.
int TbxIndex::FindRecord(const std::uint8_t* node, std::int32_t record) {
  for (int i = 1, n = Count(node); i <= n; ++i)
    if (Rec(node, i) == record) return i;
  return 0;
}

// The entry (0..n) whose child is the page; -1 when none is.
int TbxIndex::FindChild(const std::uint8_t* node, std::uint32_t child) {
  for (int j = 0, n = Count(node); j <= n; ++j)
    if (Child(node, j) == child) return j;
  return -1;
}

// From the node at the current depth, follows leftmost children (or the
// children of last entries) down to a leaf, recording the pages in the path.
bool TbxIndex::Descend(bool rightmost) {
  for (;;) {
    std::uint8_t* node = LoadNode(path_[depth_], depth_);
    if (node == nullptr) return false;
    if (Count(node) == 0) {
      SetDbError(kDbIndexDamaged);
      return false;
    }
    if (IsLeaf(node)) {
      path_[0] = Rec(node, rightmost ? Count(node) : 1);
      return true;
    }
    if (depth_ >= kTbxMaxDepth) {
      SetDbError(kDbIndexDamaged);
      return false;
    }
    std::uint32_t next = Child(node, rightmost ? Count(node) : 0);
    path_[++depth_] = static_cast<std::int32_t>(next);
  }
}

TbxIndex::SavedState TbxIndex::Save() const { return SavedState{flags_, header_, path_, depth_}; }

// Puts back flags, header, path and depth as saved.
void TbxIndex::Restore(const SavedState& s) {
  flags_ = s.flags;
  header_ = s.header;
  path_ = s.path;
  depth_ = s.depth;
}

// --- Seeks and moves ---------------------------------------------------------------------

// Positions on the first key >= key (by full keys). Past the end it lands on
// the last key without EOF. 354 on an empty index; a failure restores the state.
void TbxIndex::SeekFirst(const std::string& key) {
  if (!ReadyToUse()) return;
  flags_ &= ~(kBof | kEof);
  if (Empty()) {
    SetDbError(kDbIndexEmpty);
    return;
  }
  SavedState saved = Save();
  depth_ = 1;
  bool found = false;
  int found_depth = 1;
  for (;;) {
    int n = 0;
    std::uint8_t* node = SearchNode(&n);
    if (node == nullptr) {
      Restore(saved);
      return;
    }
    int lo = 1, hi = n, c = 0;
    bool failed = false;
    do {
      int mid = (lo + hi) / 2;
      for (;;) {
        c = CompareEntry(node, mid, key, &failed);
        if (failed) {
          Restore(saved);
          return;
        }
        if (c < 0) {
          if (mid == lo) {
            lo = lo + 1;
            mid = (lo + hi) / 2;
            continue;
          }
          lo = mid;
        } else {
          hi = mid;
        }
        break;
      }
    } while (hi > lo);
    // c is the comparison of entry hi with the key.
    if (c >= 0) {
      path_[0] = Rec(node, hi);
      found = true;
      found_depth = depth_;
    }
    if (IsLeaf(node)) {
      if (c < 0) {
        if (found) depth_ = found_depth;
        else path_[0] = Rec(node, n);
      }
      return;
    }
    if (depth_ >= kTbxMaxDepth) {
      SetDbError(kDbIndexDamaged);
      Restore(saved);
      return;
    }
    std::uint32_t next = c < 0 ? Child(node, hi) : Child(node, hi - 1);
    path_[++depth_] = static_cast<std::int32_t>(next);
  }
}

// Positions on the last key <= key. Before the start it lands on the first key.
void TbxIndex::SeekLast(const std::string& key) {
  if (!ReadyToUse()) return;
  flags_ &= ~(kBof | kEof);
  if (Empty()) {
    SetDbError(kDbIndexEmpty);
    return;
  }
  SavedState saved = Save();
  depth_ = 1;
  bool found = false;
  int found_depth = 1;
  for (;;) {
    int lo = 0, c = 0;
    std::uint8_t* node = SearchLastNotAbove(key, &lo, &c);
    if (node == nullptr) {
      Restore(saved);
      return;
    }
    if (c <= 0) {
      path_[0] = Rec(node, lo);
      found = true;
      found_depth = depth_;
    }
    if (IsLeaf(node)) {
      if (c > 0) {
        if (found) depth_ = found_depth;
        else path_[0] = Rec(node, 1);
      }
      return;
    }
    if (depth_ >= kTbxMaxDepth) {
      SetDbError(kDbIndexDamaged);
      Restore(saved);
      return;
    }
    std::uint32_t next = c <= 0 ? Child(node, lo) : Child(node, 0);
    path_[++depth_] = static_cast<std::int32_t>(next);
  }
}

// The entry check and an open index: false (with 103 recorded) when not.
bool TbxIndex::ReadyToUse() {
  if (!DbEntryCheck()) return false;
  if (handle_ == nullptr || cache_.empty()) {
    SetDbError(kDbFileNotOpen);
    return false;
  }
  return true;
}

// ReadyToUse, and an index with keys: false (with 354 recorded) when empty.
bool TbxIndex::ReadyToMove() {
  if (!ReadyToUse()) return false;
  if (Empty()) {
    SetDbError(kDbIndexEmpty);
    return false;
  }
  return true;
}

// Positions on the first key, following leftmost children to a leaf.
void TbxIndex::GoTop() {
  if (!ReadyToMove()) return;
  SavedState saved = Save();
  depth_ = 1;
  path_[1] = 1;
  if (!Descend(false)) {
    Restore(saved);
    return;
  }
  flags_ &= ~(kBof | kEof);
}

// Positions on the last key, following the children of last entries to a leaf.
void TbxIndex::GoBottom() {
  if (!ReadyToMove()) return;
  SavedState saved = Save();
  depth_ = 1;
  path_[1] = 1;
  if (!Descend(true)) {
    Restore(saved);
    return;
  }
  flags_ &= ~(kBof | kEof);
}

// Next key in order; at the last key the position stays and EOF is set.
void TbxIndex::Next() {
  if (!ReadyToMove()) return;
  if (path_[0] == 0) {
    SetDbError(kDbNoCurrentKey);
    return;
  }
  SavedState saved = Save();
  flags_ &= ~(kBof | kEof);
  std::uint8_t* node = LoadNode(static_cast<std::uint32_t>(path_[depth_]), depth_);
  int i = node ? FindRecord(node, path_[0]) : 0;
  if (node != nullptr && i == 0) SetDbError(kDbIndexDamaged);
  if (PeekDbError() != 0) {
    Restore(saved);
    return;
  }
  if (IsLeaf(node)) {
    if (i < Count(node)) {
      path_[0] = Rec(node, i + 1);
      return;
    }
    while (depth_ > 1) {
      std::uint32_t from = static_cast<std::uint32_t>(path_[depth_]);
      --depth_;
      std::uint8_t* parent = LoadNode(static_cast<std::uint32_t>(path_[depth_]), depth_);
      int j = parent ? FindChild(parent, from) : -1;
      if (parent != nullptr && j < 0) SetDbError(kDbIndexDamaged);
      if (PeekDbError() != 0) {
        Restore(saved);
        return;
      }
      if (j < Count(parent)) {
        path_[0] = Rec(parent, j + 1);
        return;
      }
    }
    Restore(saved);
    flags_ |= kEof;
    return;
  }
  if (depth_ >= kTbxMaxDepth) {
    SetDbError(kDbIndexDamaged);
    Restore(saved);
    return;
  }
  path_[depth_ + 1] = static_cast<std::int32_t>(Child(node, i));
  ++depth_;
  if (!Descend(false)) Restore(saved);
}

// Previous key in order; at the first key the position stays and BOF is set.
void TbxIndex::Prev() {
  if (!ReadyToMove()) return;
  if (path_[0] == 0) {
    SetDbError(kDbNoCurrentKey);
    return;
  }
  SavedState saved = Save();
  flags_ &= ~(kBof | kEof);
  std::uint8_t* node = LoadNode(static_cast<std::uint32_t>(path_[depth_]), depth_);
  int i = node ? FindRecord(node, path_[0]) : 0;
  if (node != nullptr && i == 0) SetDbError(kDbIndexDamaged);
  if (PeekDbError() != 0) {
    Restore(saved);
    return;
  }
  if (IsLeaf(node)) {
    if (i > 1) {
      path_[0] = Rec(node, i - 1);
      return;
    }
    while (depth_ > 1) {
      std::uint32_t from = static_cast<std::uint32_t>(path_[depth_]);
      --depth_;
      std::uint8_t* parent = LoadNode(static_cast<std::uint32_t>(path_[depth_]), depth_);
      int j = parent ? FindChild(parent, from) : -1;
      if (parent != nullptr && j < 0) SetDbError(kDbIndexDamaged);
      if (PeekDbError() != 0) {
        Restore(saved);
        return;
      }
      if (j > 0) {
        path_[0] = Rec(parent, j);
        return;
      }
    }
    Restore(saved);
    flags_ |= kBof;
    return;
  }
  if (depth_ >= kTbxMaxDepth) {
    SetDbError(kDbIndexDamaged);
    Restore(saved);
    return;
  }
  path_[depth_ + 1] = static_cast<std::int32_t>(Child(node, i - 1));
  ++depth_;
  if (!Descend(true)) Restore(saved);
}

// --- Insert ---------------------------------------------------------------------------

// Adds (record, key) after all equal keys. A full node splits into two of 15
// with the middle entry going up; a full root moves its contents to a new page
// so that the root stays page 1. Afterwards there is no current key.
void TbxIndex::Insert(std::int32_t record, const std::string& key) { InsertAt(record, key, nullptr); }

// Follows the way an insert of the key would take down to the given depth (at
// most the leaves'), through cached pages only and without touching the use
// order, and asks the processor to fetch each page found, so that it is at
// hand when the next step (or the insert) comes to it. A plan begun before an
// inner node changed starts again from the root. There is no plan to be had
// when a page on the way is not cached or not what it should be, or when a
// comparison would need a record's full key.
void TbxIndex::AdvancePlan(const std::string& key, Plan* plan, int depth) {
  if (plan->reached < 0) return;
  if (plan->reached == 0 || plan->shape != shape_) {
    if (Empty() || cache_.empty() || leaf_depth_ < 2) {
      plan->reached = -1;
      return;
    }
    plan->pages[1] = 1;
    plan->reached = 1;
    plan->depth = 0;
    plan->shape = shape_;
  }
  depth = std::min(depth, leaf_depth_);
  while (plan->reached < depth) {
    int d = plan->reached;
    plan->reached = -1;  // until this step succeeds
    int e = EntryOf(plan->pages[static_cast<std::size_t>(d)]);
    if (e < 0) return;
    const std::uint8_t* node = EntryBuffer(e);
    int n = Count(node);
    if (n < 1 || n > kTbxMaxEntries || IsLeaf(node)) return;
    // A stored key that fills its slot and equals the key's start would
    // have the search read the record's full key.
    if (key.size() >= static_cast<std::size_t>(kTbxMaxKey))
      for (int i = 1; i <= n; ++i)
        if (node[kSlot * i] >= kTbxMaxKey && std::memcmp(node + kSlot * i + 1, key.data(), kTbxMaxKey) == 0) return;
    int c = 0;
    bool failed = false;
    int lo = LastNotAbove(node, n, key, &c, &failed);
    std::uint32_t page = c <= 0 ? Child(node, lo) : Child(node, 0);
    if (page < 2 || page > LastPage()) return;
    plan->pages[static_cast<std::size_t>(d + 1)] = page;
    plan->reached = d + 1;
    int next = EntryOf(page);
    if (next >= 0) {
      __builtin_prefetch(&cache_[static_cast<std::size_t>(next)]);  // for the insert's look-up
      const std::uint8_t* buffer = EntryBuffer(next);
      for (int line = 0; line < kTbxPageSize; line += 64) __builtin_prefetch(buffer + line);
    }
  }
  if (plan->reached == leaf_depth_) plan->depth = leaf_depth_;
}

// Insert, with the pages of a plan (if any, and still good) taken for the
// inner nodes in place of searching them.
void TbxIndex::InsertAt(std::int32_t record, const std::string& key, const Plan* plan) {
  if (!ReadyToUse()) return;
  struct Unpin {
    TbxIndex* index;
    ~Unpin() { index->ReleasePins(); }
  } unpin{this};
  std::uint8_t* node = nullptr;
  int i = 1;
  if (Empty()) {
    depth_ = 1;
    path_[1] = 1;
    node = GetPage(1);
    if (node == nullptr) return;
  } else {
    // The place after the last key <= key: down from the root through the
    // child after the last entry <= key (the leftmost child when there is
    // none) to a leaf, where the new entry follows the last entry <= key. This
    // is where a seek of the last key <= key and, when that key lies in an
    // inner node, a step to the next key would put it.
    // An inner node unchanged since the plan was made leads where it did then.
    bool planned = plan != nullptr && plan->depth > 1 && plan->shape == shape_;
    flags_ &= ~(kBof | kEof);
    SavedState saved = Save();
    depth_ = 1;
    for (;;) {
      if (planned && depth_ < plan->depth) {
        int n = 0;
        node = SearchNode(&n);
        if (node == nullptr) {
          Restore(saved);
          return;
        }
        if (!IsLeaf(node)) {
          path_[depth_ + 1] = static_cast<std::int32_t>(plan->pages[static_cast<std::size_t>(depth_ + 1)]);
          ++depth_;
          continue;
        }
        planned = false;  // a leaf where the plan had an inner node: searched below
      }
      int lo = 0, c = 0;
      node = SearchLastNotAbove(key, &lo, &c);
      if (node == nullptr) {
        Restore(saved);
        return;
      }
      if (IsLeaf(node)) {
        i = c <= 0 ? lo + 1 : 1;
        leaf_depth_ = depth_;
        break;
      }
      if (depth_ >= kTbxMaxDepth) {
        SetDbError(kDbIndexDamaged);
        Restore(saved);
        return;
      }
      path_[++depth_] = static_cast<std::int32_t>(c <= 0 ? Child(node, lo) : Child(node, 0));
    }
  }
  SetPinned(static_cast<std::uint32_t>(path_[depth_]), true);
  Slot entry{};
  std::size_t length = std::min<std::size_t>(key.size(), kTbxMaxKey);
  entry[0] = static_cast<std::uint8_t>(length);
  std::memcpy(entry.data() + 1, key.data(), length);
  Wr32(entry.data() + 28, static_cast<std::uint32_t>(record));

  while (Count(node) >= kTbxMaxEntries) {
    ++shape_;
    if (depth_ == 1) {
      ++leaf_depth_;
      // The root's contents move to a new page P; the root becomes a node
      // with P as its only (leftmost) child.
      if (NewPage() == nullptr) return;
      std::uint32_t p = PageOfNewest();
      SwapBuffers(1, p);
      std::uint8_t* root = Buffer(1);
      SetCount(root, 0);
      SetChild(root, 0, p);
      SetClean(1, false);
      SetPinned(p, true);
      path_[2] = static_cast<std::int32_t>(p);
      depth_ = 2;
      node = Buffer(p);
    }
    std::uint8_t* right = NewPage();
    if (right == nullptr) return;
    std::uint32_t r = PageOfNewest();
    std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
    SetClean(page, false);
    SetPinned(page, false);
    // The 31 entries in order; 15 stay, the 16th goes up, 15 go right.
    std::array<Slot, kTbxMaxEntries + 1> all;
    for (int k = 1, m = 0; k <= kTbxMaxEntries + 1; ++k) {
      if (k == i) all[k - 1] = entry;
      else all[k - 1] = GetSlot(node, ++m);
    }
    for (int k = 0; k < kTbxMinEntries; ++k) PutSlot(node, k + 1, all[k]);
    SetCount(node, kTbxMinEntries);
    for (int k = 0; k < kTbxMinEntries; ++k) PutSlot(right, k + 1, all[kTbxMinEntries + 1 + k]);
    SetCount(right, kTbxMinEntries);
    SetChild(right, 0, SlotChild(all[kTbxMinEntries]));
    entry = all[kTbxMinEntries];
    SetSlotChild(&entry, r);
    std::uint32_t parent_page = static_cast<std::uint32_t>(path_[depth_ - 1]);
    std::uint8_t* parent = LoadNode(parent_page, depth_ - 1, true);
    if (parent == nullptr) return;
    SetPinned(parent_page, true);
    int j = FindChild(parent, page);
    if (j < 0) {
      SetDbError(kDbIndexDamaged);
      return;
    }
    i = j + 1;
    --depth_;
    node = parent;
  }
  int n = Count(node);
  std::memmove(node + kSlot * (i + 1), node + kSlot * i, static_cast<std::size_t>(kSlot * (n - i + 1)));
  PutSlot(node, i, entry);
  SetCount(node, n + 1);
  std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
  SetClean(page, false);
  if (page != 1) SetPinned(page, false);
  flags_ &= ~(kBof | kEof | kEmpty);
  path_[0] = 0;
}

// --- Delete -----------------------------------------------------------------------------

// Removes the current key. A key of an internal node is replaced by the next
// key, which lies first in a leaf. A node left with 14 entries takes entries
// from a sibling (redistribution) or merges with a sibling of 15; a root left
// without its last separator gives its place to the merged node, so the tree
// loses a level. Afterwards there is no current key.
void TbxIndex::DeleteCurrent() {
  if (!ReadyToMove()) return;
  if (path_[0] == 0) {
    SetDbError(kDbNoCurrentKey);
    return;
  }
  ++shape_;
  struct Unpin {
    TbxIndex* index;
    ~Unpin() { index->ReleasePins(); }
  } unpin{this};
  std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
  std::uint8_t* node = LoadNode(page, depth_);
  if (node == nullptr) return;
  SetClean(page, false);
  int i = FindRecord(node, path_[0]);
  if (i == 0) {
    SetDbError(kDbIndexDamaged);
    return;
  }
  if (!IsLeaf(node)) {
    std::uint32_t inner = page;
    SetPinned(inner, true);
    Next();
    if (PeekDbError() != 0) return;
    page = static_cast<std::uint32_t>(path_[depth_]);
    std::uint8_t* leaf = LoadNode(page, depth_);
    if (leaf == nullptr) return;
    SetClean(page, false);
    PutKeyAndRecord(Buffer(inner), i, GetSlot(leaf, 1));
    if (inner != 1) SetPinned(inner, false);
    node = leaf;
    i = 1;
  }
  for (;;) {
    int n = Count(node);
    std::memmove(node + kSlot * i, node + kSlot * (i + 1), static_cast<std::size_t>(kSlot * (n - i)));
    SetCount(node, --n);
    page = static_cast<std::uint32_t>(path_[depth_]);
    if (depth_ == 1) {
      if (n == 0) flags_ |= kEmpty;
      break;
    }
    if (n != kTbxMinEntries - 1) break;

    // Rebalance the node of 14 with a sibling.
    SetPinned(page, true);
    std::uint32_t parent_page = static_cast<std::uint32_t>(path_[depth_ - 1]);
    std::uint8_t* parent = LoadNode(parent_page, depth_ - 1);
    if (parent == nullptr) return;
    SetClean(parent_page, false);
    SetPinned(parent_page, true);
    int j = FindChild(parent, page);
    if (j < 0) {
      SetDbError(kDbIndexDamaged);
      return;
    }
    std::uint32_t under = page, left = 0;
    std::uint8_t* ub = node;
    std::uint8_t* lb = nullptr;
    if (j == 0) {
      // Leftmost child: first fill it from its right sibling S so that S is
      // the one left with 14, then treat S with this node as its left sibling.
      std::uint32_t s_page = Child(parent, 1);
      std::uint8_t* sb = Count(parent) >= 1 ? LoadNode(s_page, depth_) : nullptr;
      if (sb == nullptr) {
        if (PeekDbError() == 0) SetDbError(kDbIndexDamaged);
        return;
      }
      int sc = Count(sb);
      if (sc < kTbxMinEntries) {
        SetDbError(kDbIndexDamaged);
        return;
      }
      SetClean(s_page, false);
      SetPinned(s_page, true);
      int s = sc - (kTbxMinEntries - 1);
      Slot sep = GetSlot(parent, 1);
      SetSlotChild(&sep, Child(sb, 0));
      PutSlot(node, n + 1, sep);
      for (int k = 1; k <= s - 1; ++k) PutSlot(node, n + 1 + k, GetSlot(sb, k));
      SetCount(node, n + s);
      PutKeyAndRecord(parent, 1, GetSlot(sb, s));
      SetChild(sb, 0, Child(sb, s));
      std::memmove(sb + kSlot, sb + kSlot * (s + 1), static_cast<std::size_t>(kSlot * (sc - s)));
      SetCount(sb, sc - s);
      left = page;
      lb = node;
      under = s_page;
      ub = sb;
      j = 1;
    } else {
      left = Child(parent, j - 1);
      lb = LoadNode(left, depth_);
      if (lb == nullptr) return;
      SetClean(left, false);
      SetPinned(left, true);
    }
    if (parent_page != 1) SetPinned(parent_page, false);
    int lc = Count(lb);
    if (lc < kTbxMinEntries) {
      SetDbError(kDbIndexDamaged);
      return;
    }
    if (lc == kTbxMinEntries) {
      // Merge: the left sibling takes the separator and the node's 14 entries.
      Slot sep = GetSlot(parent, j);
      SetSlotChild(&sep, Child(ub, 0));
      PutSlot(lb, kTbxMinEntries + 1, sep);
      for (int k = 1; k <= kTbxMinEntries - 1; ++k) PutSlot(lb, kTbxMinEntries + 1 + k, GetSlot(ub, k));
      SetCount(lb, kTbxMaxEntries);
      FreePage(under);
      if (PeekDbError() != 0) return;
      SetClean(under, true);
      SetPinned(under, false);
      if (Count(parent) == 1) {
        // The root loses its only separator: the merged node becomes the root.
        // Its old page goes to the free list as well; its cache entry (now
        // holding the old root's contents) must never be written over the
        // free-list link.
        SwapBuffers(left, 1);
        SetClean(1, false);
        FreePage(left);
        if (PeekDbError() != 0) return;
        SetClean(left, true);
        SetPinned(left, false);
        depth_ = 1;
        break;
      }
      SetPinned(left, false);
      --depth_;
      node = parent;
      i = j;
      continue;
    }
    // Redistribute: the node takes the separator and t of the sibling's last
    // entries; the first of those goes up as the new separator.
    int t = (lc - (kTbxMinEntries - 1)) / 2;
    std::vector<Slot> moved;
    for (int k = lc - t + 1; k <= lc; ++k) moved.push_back(GetSlot(lb, k));
    Slot sep = GetSlot(parent, j);
    SetSlotChild(&sep, Child(ub, 0));
    std::vector<Slot> now;
    for (int k = 1; k < t; ++k) now.push_back(moved[static_cast<std::size_t>(k)]);
    now.push_back(sep);
    for (int k = 1; k <= kTbxMinEntries - 1; ++k) now.push_back(GetSlot(ub, k));
    for (std::size_t k = 0; k < now.size(); ++k) PutSlot(ub, static_cast<int>(k) + 1, now[k]);
    SetCount(ub, static_cast<int>(now.size()));
    SetChild(ub, 0, SlotChild(moved[0]));
    PutKeyAndRecord(parent, j, moved[0]);
    SetCount(lb, lc - t);
    break;
  }
  flags_ &= ~(kBof | kEof);
  path_[0] = 0;
}

// --- Rebuild and zap ------------------------------------------------------------------------

// Sorts one batch of the sort buffer by key and inserts it, ascending or
// descending. The entries are (key offset in the buffer, record number).
void TbxIndex::FlushBatch(std::vector<std::pair<std::uint16_t, std::int32_t>>& batch,
                          const std::vector<std::uint8_t>& buffer, bool ascending, std::int32_t* count) {
  auto key_at = [&](std::uint16_t offset) {
    return std::string_view(reinterpret_cast<const char*>(buffer.data() + offset + 1), buffer[offset]);
  };
  // The sort compares the keys' first eight bytes as one number (padded with
  // zeros, so a shorter key orders first as it should) and the whole keys only
  // when those are equal: every answer is that of comparing the whole keys.
  // Stable: equal keys keep the order of their records, so they read back in
  // record order.
  struct Sorted {
    std::uint64_t start;
    std::pair<std::uint16_t, std::int32_t> entry;
  };
  std::vector<Sorted> sorted(batch.size());
  for (std::size_t m = 0; m < batch.size(); ++m) {
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, buffer.data() + batch[m].first + 1, std::min<std::size_t>(buffer[batch[m].first], 8));
    std::uint64_t start;
    std::memcpy(&start, bytes, 8);
    sorted[m] = Sorted{InByteOrder(start), batch[m]};
  }
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
    if (a.start != b.start) return a.start < b.start;
    return CompareViews(key_at(a.entry.first), key_at(b.entry.first)) < 0;
  });
  for (std::size_t m = 0; m < batch.size(); ++m) batch[m] = sorted[m].entry;
  if (!ascending) std::reverse(batch.begin(), batch.end());
  // While a key goes in, the leaf of the next one is sought and fetched, and
  // the node above the leaf of the one after that.
  Plan plans[3];
  std::string keys[3];
  auto begin = [&](std::size_t m, int depth) {
    keys[m % 3] = key_at(batch[m].first);
    plans[m % 3] = Plan();
    AdvancePlan(keys[m % 3], &plans[m % 3], depth);
  };
  if (!batch.empty()) begin(0, leaf_depth_);
  if (batch.size() > 1) begin(1, leaf_depth_ - 1);
  for (std::size_t m = 0; m < batch.size(); ++m) {
    if (m + 2 < batch.size()) begin(m + 2, leaf_depth_ - 1);
    if (m + 1 < batch.size()) AdvancePlan(keys[(m + 1) % 3], &plans[(m + 1) % 3], leaf_depth_);
    InsertAt(batch[m].second, keys[m % 3], &plans[m % 3]);
    if (PeekDbError() != 0) break;
    RebuildProgress(++*count);
  }
  batch.clear();
}

// Index in: the key field's place in the record, and how many records one
// block read takes (64 KiB of them).
TbxIndex::RecordKeyReader::RecordKeyReader(TbxIndex& index) : index_(index) {
  DbfFile& data = *index.data_;
  field_ = index.KeyFieldNumber();
  if (field_ > data.FieldCount()) return;  // KeyOf reports the bad field
  if (field_ > 0) {
    db::FieldDescriptor fd = data.FieldDescriptor(field_);
    offset_ = fd.offset;
    length_ = fd.length;
  }
  record_length_ = static_cast<std::uint32_t>(data.RecordLength());
  per_chunk_ = std::max<std::uint32_t>(1, 65536 / std::max<std::uint32_t>(record_length_, 1));
  usable_ = data.Handle() != nullptr && offset_ + length_ <= record_length_;
}

// Record number in, its key out: from the block held, else from a new block
// starting at the record (records 1..count are read from the file, or from an
// unchanged buffer that equals it, so the file gives what KeyOf gives).
std::string TbxIndex::RecordKeyReader::KeyOf(std::int32_t record) {
  if (!usable_) return index_.KeyOf(record);
  DbfFile& data = *index_.data_;
  if (record < first_ || record >= first_ + static_cast<std::int32_t>(held_)) {
    std::uint32_t left = static_cast<std::uint32_t>(data.RecordCount() - record + 1);
    held_ = std::min(per_chunk_, left);
    first_ = record;
    chunk_.resize(static_cast<std::size_t>(held_) * record_length_);
    platform::File& file = *data.Handle();
    file.Seek(static_cast<std::uint64_t>(data.HeaderLength()) + static_cast<std::uint64_t>(record - 1) * record_length_);
    file.ReadExact(chunk_.data(), chunk_.size());
    if (!data.CheckIo()) {
      held_ = 0;
      return "";
    }
  }
  std::size_t at = static_cast<std::size_t>(record - first_) * record_length_ + offset_;
  return KeyOfPiece(static_cast<char>(index_.header_[kHdrKeyType]), std::string_view(chunk_).substr(at, length_));
}

// Empties the tree and inserts the key of every record (deleted ones too),
// collected in sorted batches as large as the sort buffer allows. The cache
// may grow while this runs; it is back to 5 pages afterwards.
void TbxIndex::Rebuild() {
  if (!DbEntryCheck()) return;
  if (handle_ == nullptr || cache_.empty() || !data_->IsOpen()) {
    SetDbError(kDbFileNotOpen);
    return;
  }
  std::array<std::uint8_t, kTbxPageSize> root{};
  {
    std::uint8_t* old_root = GetPage(1);
    if (old_root == nullptr) return;
    std::memcpy(root.data(), old_root, kTbxPageSize);
  }
  SetCount(root.data(), 0);
  SetChild(root.data(), 0, 0);
  handle_->Seek(kTbxPageSize);
  handle_->Write(root.data(), root.size());
  handle_->Truncate();
  if (!CheckIo()) return;
  ResetHeaderTree();
  path_.fill(0);
  path_[1] = 1;
  depth_ = 1;
  flags_ = kEmpty;
  KeepOnlyRoot(root.data());

  g_cache_may_grow = true;
  std::vector<std::uint8_t>& buffer = g_sort_buffer;
  if (buffer.empty()) InitSortBuffer();
  const std::size_t size = buffer.size();
  std::vector<std::pair<std::uint16_t, std::int32_t>> batch;
  std::size_t key_bytes = 0;
  bool ascending = true;
  std::int32_t inserted = 0;
  std::int32_t records = data_->RecordCount();
  RecordKeyReader reader(*this);
  for (std::int32_t record = 1; record <= records && PeekDbError() == 0; ++record) {
    std::string key = reader.KeyOf(record);
    if (PeekDbError() != 0) break;
    if (key.size() > 255) key.resize(255);
    if ((batch.size() + 1) * 6 + key_bytes + key.size() + 1 > size) {
      FlushBatch(batch, buffer, ascending, &inserted);
      ascending = !ascending;
      key_bytes = 0;
      if (PeekDbError() != 0) break;
    }
    key_bytes += key.size() + 1;
    std::size_t offset = size - key_bytes;
    buffer[offset] = static_cast<std::uint8_t>(key.size());
    std::memcpy(buffer.data() + offset + 1, key.data(), key.size());
    batch.emplace_back(static_cast<std::uint16_t>(offset), record);
  }
  if (PeekDbError() == 0 && !batch.empty()) FlushBatch(batch, buffer, ascending, &inserted);
  g_cache_may_grow = false;
  if (PeekDbError() != 0) return;
  Close();
  Open();
}

// Makes the index empty: an empty root as page 1, the file cut after it, the
// header reset and written.
void TbxIndex::Zap() {
  if (!ReadyToUse()) return;
  std::array<std::uint8_t, kTbxPageSize> root{};
  handle_->Seek(kTbxPageSize);
  handle_->Write(root.data(), root.size());
  handle_->Truncate();
  ResetHeaderTree();
  handle_->Seek(0);
  handle_->Write(header_.data(), header_.size());
  if (!CheckIo()) return;
  KeepOnlyRoot(root.data());
  path_.fill(0);
  path_[1] = 1;
  depth_ = 1;
  flags_ = kEmpty;
  Flush();
}

}  // namespace db
