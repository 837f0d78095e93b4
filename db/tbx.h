// TbxIndex: a B-tree index file (".TBX") that keeps the records of one data
// file in the order of one key field. Every key is stored once; internal nodes
// hold keys and record numbers too, and there is no leaf chain. One record
// gives exactly one key, deleted records included.
//
// File layout (page n at offset n * 1024, little-endian)
//
//   Page 0: the 64-byte header, then 960 zero bytes
//   OFFSET SIZE CONTENT
//   0      3    signature "TBX"
//   3      2    255 (written, never read)
//   5      2    page size, 1024 (written, never read)
//   7      2    longest key stored in a node, 23 (written, never read)
//   9      2    most entries in a node, 30 (written, never read)
//   11     4    root page number, always 1 (the root never moves)
//   15     4    first page of the free-page list, 0 when empty
//   19     4    highest page number handed out so far (1 in an empty index)
//   23     2    key field number (1-based; 0: the key is the deletion flag)
//   25     7    zero
//   32     32   the key field's descriptor in its in-memory form (FieldDescriptor):
//                32..42 name (length-prefixed), 43 type letter, 44..47 offset,
//                48 length, 49 decimals, 50..63 zero
//
//   Node page, 32 slots of 32 bytes
//   SLOT   BYTES   CONTENT
//   0      24..27  leftmost child page (0 in a leaf)
//   0      28..29  number of entries n, 0..30
//   0      0..23, 30..31  not used (left as found)
//   1..n   0..23   key, length-prefixed (0..23 characters; bytes after it undefined)
//   1..n   24..27  child page with the keys after this entry and before the next (0 in a leaf)
//   1..n   28..31  record number (1-based)
//   31     all     never used
//   A freed page starts with the number of the next free page (4 bytes).
//
// Every node other than the root holds 15..30 entries after each completed
// operation; the root (page 1) holds 0..30. All leaves lie at one depth, at most 8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/db_file.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/record_order.h"
#include "db/tbx_cache.h"  // kTbxPageSize, kTbxCachePages

namespace db {

inline constexpr int kTbxMaxKey = 23;                    // characters of a key kept in a node
inline constexpr int kTbxMaxEntries = 30;                // entries in a full node
inline constexpr int kTbxMinEntries = 15;                // entries in every node but the root
inline constexpr int kTbxMaxDepth = 8;                   // levels from the root to the leaves
inline constexpr std::uint32_t kTbxMaxPages = 1u << 22;  // pages of a file at most (4 GiB)

// Engine codes of the index beyond the common ones.
inline constexpr std::uint16_t kDbIndexDamaged =
    355;  // a node, link or depth that no sound index has
inline constexpr std::uint16_t kDbRecordNotInIndex =
    356;  // the record is missing among its equal keys

// --- Keys -------------------------------------------------------------------------

// The character key of a field text: trimmed, upper-cased, German letters spelt
// out (ae, oe, ue, ss), accents dropped, everything but 0-9 and A-Z removed.
// After a removed character the one that slides into its place is kept as it
// is, unexamined (so "ST. LOUIS" gives "ST LOUIS"); stored keys rely on this.
std::string CharacterKey(const std::string& text);
// The numeric key of an N field text: keys of one field (one number of
// decimals) sort in numeric order byte by byte.
std::string NumericKey(const std::string& text);
// The key of a field text by field type: C character key, N numeric key, any
// other type the text unchanged.
std::string KeyOfText(char type, const std::string& text);
// Byte-wise comparison of unsigned bytes, a proper prefix first: <0, 0, >0.
int CompareKeys(const std::string& a, const std::string& b);

// --- The sort buffer for rebuilding (engine-wide) -------------------------------------

// (kSortBufferDefault and kRebuildCachePagesDefault are in engine.h, beside the
// Engine that keeps both.)
// Allocates the 16384-byte sort buffer (at start-up).
void InitSortBuffer();
// Replaces the sort buffer with one of max(size, 16384) bytes.
void SetSortBufferSize(std::uint32_t size);
std::uint32_t SortBufferSize();
// How many pages the cache may grow to during a rebuild (engine-wide):
// kRebuildCachePagesDefault unless set. A rebuild whose tree surely fits in
// that many pages (at least 15 keys in each) inserts the keys in sorted
// batches into the grown cache and writes the tree at the end; a larger one
// sorts the keys in runs of that many KiB at most, kept in the index file
// beyond the tree's place, and writes the tree from the merged runs.
void SetRebuildCachePages(std::size_t pages);

// --- The index --------------------------------------------------------------------

class TbxIndex;

// Creates (truncates) an index file over the named key field of an open or
// closed data file and returns it closed; none on failure (351 without a data
// file, 402 for an unknown key field, else the I/O code with the file name).
// The name is cut to 79 characters and gets ".TBX" when it has no extension. An
// empty key field name makes the deletion flag the key.
std::unique_ptr<TbxIndex> CreateTbx(const std::string& name, const std::string& key_field,
                                    DbfFile* data);
// Reads the header and root of an existing index file and returns it closed;
// none on failure (351 without a data file, 352 when the file cannot be read,
// is shorter than 2048 bytes or lacks the "TBX" signature).
std::unique_ptr<TbxIndex> OpenTbx(const std::string& name, DbfFile* data);

// The B-tree index of one key field over one data file (not owned).
class TbxIndex : public DbFile, public RecordOrder {
 public:
  ~TbxIndex() override;

  // RecordOrder, in its fixed order.
  void Open() override;   // opens the file and sets up the 5-page cache, root pinned
  void Flush() override;  // dirty pages in ascending page order, the header, then a commit
  void Close() override;  // Flush, close, free the cache
  void Done() override;
  std::string KeyOf(std::int32_t record) override;
  db::FieldDescriptor KeyField() override;
  void Rebuild() override;
  void RebuildProgress(std::int32_t keys_inserted) override;
  // Called by RebuildProgress with the running count (a tool shows it).
  void SetRebuildObserver(std::function<void(std::int32_t)> observer) {
    rebuild_observer_ = std::move(observer);
  }
  void SeekFirst(const std::string& key) override;
  void SeekLast(const std::string& key) override;
  void GoTop() override;
  void GoBottom() override;
  void Prev() override;
  void Next() override;
  std::int32_t RecNo() override;
  void Insert(std::int32_t record, const std::string& key) override;
  void DeleteCurrent() override;
  void Zap() override;
  bool Bof() override;
  bool Eof() override;
  void SetBoundaryFlags(bool bof, bool eof) override;

  // The key of the data file's record buffer as it stands (changed or not).
  std::string KeyOfBuffer();

  // Read-only views, for the table, the checker and tests.
  DbfFile* DataFile() const { return data_; }
  bool Empty() const { return (flags_ & kEmpty) != 0; }
  int KeyFieldNumber() const;
  std::uint32_t LastPage() const;
  std::uint32_t FreeListHead() const;
  int Depth() const { return depth_; }
  int CachePages() const { return cache_.Size(); }

  // The keys of records 1, 2, ... of the open data file in turn (for a rebuild
  // or a check): the key field is read in blocks of records, which gives the
  // same text as KeyOf record by record at a fraction of the reads. A failed
  // block read sets the data file's I/O error and gives "".
  class RecordKeyReader {
   public:
    explicit RecordKeyReader(TbxIndex& index);
    std::string KeyOf(std::int32_t record);

   private:
    TbxIndex& index_;
    int field_ = 0;
    std::uint32_t offset_ = 0, length_ = 1, record_length_ = 1, per_chunk_ = 1, held_ = 0;
    std::int32_t first_ = 0;
    bool usable_ = false;
    std::string chunk_;
  };

 private:
  std::function<void(std::int32_t)> rebuild_observer_;
  // The checks that open every operation on the keys (see tbx.cpp).
  bool ReadyToUse();
  bool ReadyToMove();
  friend std::unique_ptr<TbxIndex> CreateTbx(const std::string&, const std::string&, DbfFile*);
  friend std::unique_ptr<TbxIndex> OpenTbx(const std::string&, DbfFile*);

  enum : std::uint8_t { kBof = 1, kEof = 2, kEmpty = 4 };
  using DbFile::PrepareName;

  // The pages from the root down to the leaf that an insert of one key will
  // pass, found ahead of it; good while the inner nodes are as they were then.
  struct Plan {
    std::array<std::uint32_t, kTbxMaxDepth + 1> Pages{};
    int Reached = 0;          // pages[1..reached] are known; 0: none yet, -1: no plan to be had
    int Depth = 0;            // of the leaf once reached; 0: not yet
    std::uint64_t Shape = 0;  // shape_ when begun
    std::size_t Order = 0;    // the key's place in its sorted batch
  };
  // What the plans of a sorted batch found in the inner node they searched at
  // each depth, for the plan of a later key of the batch: while no inner node
  // has changed, that key lies on the same side of every entry the earlier
  // one was past (ascending) or before (descending), and the search of the
  // same node begins there.
  struct PlanHints {
    bool Active = false;
    bool Ascending = true;
    std::uint64_t Shape = 0;
    std::array<std::uint32_t, kTbxMaxDepth + 1> Page{};  // 0: nothing known at the depth
    std::array<std::size_t, kTbxMaxDepth + 1> Order{};
    std::array<int, kTbxMaxDepth + 1> Lo{};  // the last entry <= the key, 0 when none was
  };
  // What a failed seek or move puts back.
  struct SavedState {
    std::uint8_t Flags;
    std::array<std::uint8_t, 64> Header;
    std::array<std::int32_t, kTbxMaxDepth + 1> Path;
    int Depth;
  };

  TbxIndex(std::string expanded_name, DbfFile* data);

  // Header fields (tbx.cpp).
  void ResetHeaderTree();

  // The page cache's start, and its end with the shape of the tree forgotten.
  void StartCache();
  void DropCache();

  // The tree (tbx_tree.cpp) and its rebuild (tbx_rebuild.cpp).
  std::uint8_t* LoadNode(std::uint32_t page, int depth, bool growing_root = false);
  int CompareEntry(const std::uint8_t* node, int i, const std::string& key, bool* failed);
  void AdvancePlan(const std::string& key, Plan* plan, int depth);
  void InsertAt(std::int32_t record, const std::string& key, const Plan* plan);
  std::uint8_t* SearchNode(int* n);
  std::uint8_t* SearchLastNotAbove(const std::string& key, int* lo, int* c);
  int LastNotAbove(const std::uint8_t* node, int n, const std::string& key, int* c, bool* failed);
  int HintedLastNotAbove(const std::uint8_t* node, int n, const std::string& key, const Plan& plan,
                         int depth, bool* not_above);
  int FindRecord(const std::uint8_t* node, std::int32_t record);
  int FindChild(const std::uint8_t* node, std::uint32_t child);
  bool Descend(bool rightmost);
  void GoToEnd(bool last);
  void Step(bool forward);
  SavedState Save() const;
  void Restore(const SavedState& state);
  void FlushBatch(std::vector<std::pair<std::uint16_t, std::int32_t>>& batch,
                  const std::vector<std::uint8_t>& buffer, bool ascending, std::int32_t* count);
  // The rebuild of a tree too large for the cache (tbx_runs.cpp): every node
  // as full as the shape allows, the pages written in order of their numbers.
  void BuildFromRuns(std::int32_t records, std::size_t memory);

  DbfFile* data_;
  std::uint8_t flags_ = kEmpty;
  std::array<std::uint8_t, 64> header_{};
  std::array<std::int32_t, kTbxMaxDepth + 1> path_{};
  int depth_ = 1;
  TbxPageCache cache_{this, header_.data()};  // started while open
  std::uint64_t shape_ = 0;                   // counts the changes to inner nodes
  int leaf_depth_ = 1;                        // depth of the leaves, as the last insert found it
  PlanHints hints_;                           // active while a batch goes in
};

}  // namespace db
