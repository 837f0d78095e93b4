// What the index's source files share beyond the page format (tbx_page.h):
//   tbx.cpp          construction, open and close, the keys of records
//   tbx_keys.cpp     the key transforms and their comparison
//   tbx_cache.cpp    the page cache: pages read, written back, pinned, reused
//   tbx_tree.cpp     the B-tree on top of the cache: search, moves, insert, delete
//   tbx_rebuild.cpp  the sort buffer and the rebuild in sorted batches
// The tree reaches pages only through the cache's GetPage, NewPage, Buffer and
// their marks (clean, pinned); the cache knows nothing of keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "db/tbx.h"
#include "db/tbx_page.h"

namespace db::tbx {

// Set while a rebuild runs: the cache may then grow up to the limit that
// SetRebuildCachePages gave.
extern bool CacheMayGrow;

// Byte-wise comparison of unsigned bytes, a proper prefix first: <0, 0, >0.
inline int CompareViews(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Eight bytes loaded from memory as a number that orders like the bytes.
inline std::uint64_t InByteOrder(std::uint64_t loaded) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(loaded);
#else
  return loaded;
#endif
}

inline char UpperAscii(unsigned char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// The buffers the cache gains in a rebuild come in blocks of 2 MiB, each one
// huge page where the system offers them: a tree larger than the processor's
// caches then costs no address translation misses on top of its memory reads.
constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
constexpr int kBlockPages = static_cast<int>(kBlockBytes / kTbxPageSize);

// KeyOfText of a piece of a record, without a copy for character keys.
std::string KeyOfPiece(char type, std::string_view text);

}  // namespace db::tbx

namespace db {

// The cache's look-ups, defined here so that the tree's searches, which make
// them at every level, have them inline.

// The cache entry holding a page, or -1.
inline int TbxIndex::EntryOf(std::uint32_t page) const {
  return page < where_.size() ? where_[page] : -1;
}

// The buffer of cache entry e: the first entries' in their own small block,
// every later one's at its place in the blocks added since.
inline std::uint8_t* TbxIndex::EntryBuffer(int e) const {
  if (e < kTbxCachePages) return first_pages_.get() + static_cast<std::size_t>(e) * kTbxPageSize;
  int k = e - kTbxCachePages;
  return blocks_[static_cast<std::size_t>(k / tbx::kBlockPages)].get() +
         static_cast<std::size_t>(k % tbx::kBlockPages) * kTbxPageSize;
}

}  // namespace db
