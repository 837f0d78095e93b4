// What the index's source files share beyond the page format (tbx_page.h):
//   tbx.cpp          construction, open and close, the keys of records
//   tbx_keys.cpp     the key transforms and their comparison
//   tbx_cache.cpp    the page cache (TbxPageCache, tbx_cache.h): pages read,
//                    written back, pinned, reused
//   tbx_tree.cpp     the B-tree on top of the cache: search, moves, insert, delete
//   tbx_rebuild.cpp  the sort buffer and the rebuild in sorted batches
//   tbx_runs.cpp     the rebuild of a large tree from sorted runs, written in order
// The tree reaches pages only through its TbxPageCache (Get, New, Find and
// their marks: clean, pinned); the cache knows nothing of keys.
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

// KeyOfText of a piece of a record, without a copy for character keys.
std::string KeyOfPiece(char type, std::string_view text);

}  // namespace db::tbx
