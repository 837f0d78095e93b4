// The rebuild of an index: the engine-wide sort buffer, the keys of the data
// file's records read in blocks, and their insertion in sorted batches; and
// the zap that empties an index.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "db/engine.h"
#include "db/tbx.h"
#include "db/tbx_internal.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

// The sort buffer and the cache limit are the engine's (engine.h). A rebuild
// whose tree surely fits the limit holds every page in the grown cache and
// writes each once, in the final flush; a larger one builds from sorted runs
// (tbx_runs.cpp).

// The largest tree (in pages) that the batched insert builds.
constexpr std::uint64_t kBatchedPagesMost = 98304;

// --- Sort buffer -------------------------------------------------------------------------

void SetRebuildCachePages(std::size_t pages) { TheEngine().RebuildCachePages = pages; }

void InitSortBuffer() { TheEngine().SortBuffer.assign(kSortBufferDefault, 0); }

// Size in bytes (at most 65535) in; the new buffer holds at least 16384 bytes.
void SetSortBufferSize(std::uint32_t size) {
  std::uint32_t n =
      std::max<std::uint32_t>(std::min<std::uint32_t>(size, 65535), kSortBufferDefault);
  TheEngine().SortBuffer.assign(n, 0);
}

// The sort buffer's size in bytes (allocating the default one when none exists).
std::uint32_t SortBufferSize() {
  if (TheEngine().SortBuffer.empty()) InitSortBuffer();
  return static_cast<std::uint32_t>(TheEngine().SortBuffer.size());
}

// --- Rebuild and zap ------------------------------------------------------------------------

// Sorts one batch of the sort buffer by key and inserts it, ascending or
// descending. The entries are (key offset in the buffer, record number).
void TbxIndex::FlushBatch(std::vector<std::pair<std::uint16_t, std::int32_t>>& batch,
                          const std::vector<std::uint8_t>& buffer, bool ascending,
                          std::int32_t* count) {
  auto key_at = [&](std::uint16_t offset) {
    return std::string_view(reinterpret_cast<const char*>(buffer.data() + offset + 1),
                            buffer[offset]);
  };
  // The sort compares the keys' first sixteen bytes as two numbers (padded
  // with zeros, so a shorter key orders first as it should) and the whole keys
  // only when those are equal and the keys go on: every answer is that of
  // comparing the whole keys.
  // Equal keys keep the order of their records (the order of the batch), as a
  // stable sort would keep them.
  struct Sorted {
    std::uint64_t Start, Next;
    std::pair<std::uint16_t, std::int32_t> Entry;
  };
  std::vector<Sorted> sorted(batch.size());
  for (std::size_t m = 0; m < batch.size(); ++m) {
    std::uint8_t bytes[16] = {};
    std::memcpy(bytes, buffer.data() + batch[m].first + 1,
                std::min<std::size_t>(buffer[batch[m].first], 16));
    std::uint64_t start, next;
    std::memcpy(&start, bytes, 8);
    std::memcpy(&next, bytes + 8, 8);
    sorted[m] = Sorted{InByteOrder(start), InByteOrder(next), batch[m]};
  }
  std::sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
    if (a.Start != b.Start) return a.Start < b.Start;
    if (a.Next != b.Next) return a.Next < b.Next;
    int c = 0;
    if (buffer[a.Entry.first] <= 16 && buffer[b.Entry.first] <= 16)
      c = buffer[a.Entry.first] - buffer[b.Entry.first];
    else
      c = CompareViews(key_at(a.Entry.first), key_at(b.Entry.first));
    return c != 0 ? c < 0 : a.Entry.second < b.Entry.second;
  });
  for (std::size_t m = 0; m < batch.size(); ++m) batch[m] = sorted[m].Entry;
  if (!ascending) std::reverse(batch.begin(), batch.end());
  // While a key goes in, the leaf of the next one is sought and fetched, and
  // the node above the leaf of the one after that.
  Plan plans[3];
  std::string keys[3];
  auto begin = [&](std::size_t m, int depth) {
    keys[m % 3] = key_at(batch[m].first);
    plans[m % 3] = Plan();
    plans[m % 3].Order = m;
    AdvancePlan(keys[m % 3], &plans[m % 3], depth);
  };
  hints_ = PlanHints();
  hints_.Active = true;
  hints_.Ascending = ascending;
  hints_.Shape = shape_;
  if (!batch.empty()) begin(0, leaf_depth_);
  if (batch.size() > 1) begin(1, leaf_depth_ - 1);
  for (std::size_t m = 0; m < batch.size(); ++m) {
    if (m + 2 < batch.size()) begin(m + 2, leaf_depth_ - 1);
    if (m + 1 < batch.size()) AdvancePlan(keys[(m + 1) % 3], &plans[(m + 1) % 3], leaf_depth_);
    InsertAt(batch[m].second, keys[m % 3], &plans[m % 3]);
    if (PeekDbError() != 0) break;
    RebuildProgress(++*count);
  }
  hints_.Active = false;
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
    offset_ = fd.Offset;
    length_ = fd.Length;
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
    file.Seek(static_cast<std::uint64_t>(data.HeaderLength()) +
              static_cast<std::uint64_t>(record - 1) * record_length_);
    file.ReadExact(chunk_.data(), chunk_.size());
    if (!data.CheckIo()) {
      held_ = 0;
      return "";
    }
  }
  std::size_t at = static_cast<std::size_t>(record - first_) * record_length_ + offset_;
  return KeyOfPiece(HeaderKeyType(index_.header_.data()),
                    std::string_view(chunk_).substr(at, length_));
}

// Empties the tree and inserts the key of every record (deleted ones too),
// collected in sorted batches as large as the sort buffer allows, or builds
// the tree from sorted runs when it might not fit the cache limit (tbx.h,
// SetRebuildCachePages). The cache may grow while this runs; it is back to 5
// pages afterwards.
void TbxIndex::Rebuild() {
  if (!DbEntryCheck()) return;
  if (handle_ == nullptr || !cache_.Started() || !data_->IsOpen()) {
    SetDbError(kDbFileNotOpen);
    return;
  }
  std::array<std::uint8_t, kTbxPageSize> root{};
  {
    std::uint8_t* old_root = cache_.Get(1);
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
  ++shape_;
  leaf_depth_ = 1;
  cache_.KeepOnlyRoot(root.data());

  std::int32_t records = data_->RecordCount();
  // Every page but the root holds at least 15 keys, so the tree of the
  // batched insert never needs more pages than most_pages. It is kept for
  // trees of up to 96 MiB, which covers every file a 64 MiB cache ever held
  // whole; beyond, the sorted runs are faster as well (at 10^7 keys the
  // batched insert takes 1.8 times as long even with the whole tree cached).
  const std::size_t limit = TheEngine().RebuildCachePages;
  const std::uint64_t most_pages = static_cast<std::uint64_t>(records) / kTbxMinEntries + 2;
  if (most_pages > limit || most_pages > kBatchedPagesMost) {
    BuildFromRuns(records, limit * kTbxPageSize);
    if (PeekDbError() != 0) return;
    Close();
    Open();
    return;
  }
  cache_.AllowGrowth(limit);
  std::vector<std::uint8_t>& buffer = TheEngine().SortBuffer;
  if (buffer.empty()) InitSortBuffer();
  const std::size_t size = buffer.size();
  std::vector<std::pair<std::uint16_t, std::int32_t>> batch;
  std::size_t key_bytes = 0;
  bool ascending = true;
  std::int32_t inserted = 0;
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
  cache_.AllowGrowth(0);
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
  ++shape_;
  leaf_depth_ = 1;
  cache_.KeepOnlyRoot(root.data());
  path_.fill(0);
  path_[1] = 1;
  depth_ = 1;
  flags_ = kEmpty;
  Flush();
}

}  // namespace db
