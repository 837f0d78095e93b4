// The bytes of an index file's pages, read and written in place: the header's
// fields and a node's entries (the layout is described in tbx.h). The tree,
// its page cache and the integrity check all reach the pages through these, so
// the offsets live here alone.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "db/coding.h"
#include "db/tbx.h"

namespace db::tbx {

inline constexpr int kSlot = 32;  // bytes of one node slot

// --- Header fields (page 0) --------------------------------------------------------

inline constexpr int kHdrMarker = 3, kHdrPageSize = 5, kHdrMaxKey = 7, kHdrMaxEntries = 9,
                     kHdrRoot = 11, kHdrFree = 15, kHdrLast = 19, kHdrKeyField = 23,
                     kHdrDescriptor = 32, kHdrKeyType = 43;
inline constexpr int kHeaderBytes = 64;

inline bool HasSignature(const std::uint8_t* header) { return std::memcmp(header, "TBX", 3) == 0; }
inline std::uint32_t HeaderRoot(const std::uint8_t* header) { return GetLe32(header + kHdrRoot); }
inline std::uint32_t HeaderFreeHead(const std::uint8_t* header) {
  return GetLe32(header + kHdrFree);
}
inline std::uint32_t HeaderLastPage(const std::uint8_t* header) {
  return GetLe32(header + kHdrLast);
}
inline int HeaderKeyField(const std::uint8_t* header) { return GetLe16(header + kHdrKeyField); }
inline char HeaderKeyType(const std::uint8_t* header) {
  return static_cast<char>(header[kHdrKeyType]);
}
inline void SetHeaderRoot(std::uint8_t* header, std::uint32_t page) {
  PutLe32(header + kHdrRoot, page);
}
inline void SetHeaderFreeHead(std::uint8_t* header, std::uint32_t page) {
  PutLe32(header + kHdrFree, page);
}
inline void SetHeaderLastPage(std::uint8_t* header, std::uint32_t page) {
  PutLe32(header + kHdrLast, page);
}

// A new header: the signature and the format's fixed numbers, every other byte zero.
inline void StartHeader(std::uint8_t* header) {
  std::memset(header, 0, kHeaderBytes);
  std::memcpy(header, "TBX", 3);
  PutLe16(header + kHdrMarker, 255);
  PutLe16(header + kHdrPageSize, kTbxPageSize);
  PutLe16(header + kHdrMaxKey, kTbxMaxKey);
  PutLe16(header + kHdrMaxEntries, kTbxMaxEntries);
}
// The key field's number and descriptor. The descriptor goes in as laid out in
// memory, but with its offset low byte first, so that the file is the same on
// every processor.
inline void SetHeaderKeyField(std::uint8_t* header, int number, const FieldDescriptor& fd) {
  std::uint8_t* d = header + kHdrDescriptor;
  std::memset(d, 0, 32);
  d[0] = fd.NameLength;
  std::memcpy(d + 1, fd.NameBytes, sizeof fd.NameBytes);
  d[11] = static_cast<std::uint8_t>(fd.Type);
  PutLe32(d + 12, fd.Offset);
  d[16] = fd.Length;
  d[17] = fd.Decimals;
  std::memcpy(d + 18, fd.Reserved, sizeof fd.Reserved);
  PutLe16(header + kHdrKeyField, static_cast<std::uint32_t>(number));
}

// --- Node pages, read ----------------------------------------------------------------
// Entry i (1..n) lives in slot i; the leftmost child (the child of the
// imaginary entry 0) shares the child position of slot 0.

inline int Count(const std::uint8_t* node) { return GetLe16(node + 28); }
inline std::uint32_t Child(const std::uint8_t* node, int i) {
  return GetLe32(node + kSlot * i + 24);
}
inline std::int32_t Rec(const std::uint8_t* node, int i) {
  return static_cast<std::int32_t>(GetLe32(node + kSlot * i + 28));
}
inline bool IsLeaf(const std::uint8_t* node) { return Child(node, 0) == 0; }
// The length byte of entry i's key as stored (above 23 only in a damaged page).
inline int KeyLength(const std::uint8_t* node, int i) { return node[kSlot * i]; }
// The first byte of entry i's key (23 bytes are always there).
inline const std::uint8_t* KeyBytes(const std::uint8_t* node, int i) {
  return node + kSlot * i + 1;
}
// Entry i's stored key, its length cut to 23.
inline std::string_view StoredKey(const std::uint8_t* node, int i) {
  int length = KeyLength(node, i) > kTbxMaxKey ? kTbxMaxKey : KeyLength(node, i);
  return std::string_view(reinterpret_cast<const char*>(KeyBytes(node, i)),
                          static_cast<std::size_t>(length));
}
// The next page of the free list, from the first 4 bytes of a freed page.
inline constexpr int kFreeLinkBytes = 4;
inline std::uint32_t FreeLink(const std::uint8_t* page) { return GetLe32(page); }
inline void SetFreeLink(std::uint8_t* page, std::uint32_t next) { PutLe32(page, next); }

// --- Node pages, written ----------------------------------------------------------------

inline void SetCount(std::uint8_t* node, int n) {
  PutLe16(node + 28, static_cast<std::uint32_t>(n));
}
inline void SetChild(std::uint8_t* node, int i, std::uint32_t page) {
  PutLe32(node + kSlot * i + 24, page);
}

// One slot's 32 bytes, as a value.
using Slot = std::array<std::uint8_t, kSlot>;
inline Slot GetSlot(const std::uint8_t* node, int i) {
  Slot s;
  std::memcpy(s.data(), node + kSlot * i, kSlot);
  return s;
}
inline void PutSlot(std::uint8_t* node, int i, const Slot& s) {
  std::memcpy(node + kSlot * i, s.data(), kSlot);
}
// Copies key and record number of a slot, keeping the child of the target.
inline void PutKeyAndRecord(std::uint8_t* node, int i, const Slot& s) {
  std::memcpy(node + kSlot * i, s.data(), 24);
  std::memcpy(node + kSlot * i + 28, s.data() + 28, 4);
}
inline void SetSlotChild(Slot* s, std::uint32_t page) { PutLe32(s->data() + 24, page); }
// A new leaf entry's slot: the key (cut to 23 characters), no child, the record.
inline Slot MakeSlot(std::string_view key, std::int32_t record) {
  Slot s{};
  std::size_t length = key.size() < kTbxMaxKey ? key.size() : kTbxMaxKey;
  s[0] = static_cast<std::uint8_t>(length);
  std::memcpy(s.data() + 1, key.data(), length);
  PutLe32(s.data() + 28, static_cast<std::uint32_t>(record));
  return s;
}
// Moves `count` slots from slot `from` to slot `to` of a node (the ranges may overlap).
inline void MoveSlots(std::uint8_t* node, int to, int from, int count) {
  std::memmove(node + kSlot * to, node + kSlot * from, static_cast<std::size_t>(kSlot * count));
}
inline std::uint32_t SlotChild(const Slot& s) { return GetLe32(s.data() + 24); }

}  // namespace db::tbx
