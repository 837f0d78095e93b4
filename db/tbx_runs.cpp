// The rebuild of an index too large for its cache limit: the keys sorted in
// runs as large as the limit allows, the runs kept in the index file beyond
// the place of the finished tree and merged, and the tree written from the
// merged keys page after page, each node as full as the shape allows.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "db/tbx.h"
#include "db/tbx_internal.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

namespace {

// The most and the fewest entries a subtree of the given height holds (the
// fewest below the root: 15 in every node).
std::uint64_t MostIn(int height) {
  std::uint64_t n = 0;
  for (int h = 0; h < height; ++h) n = n * (kTbxMaxEntries + 1) + kTbxMaxEntries;
  return n;
}

// The shape of one inner node of the written tree: its entries and those of
// each of its children's subtrees. The node takes as few entries as leave
// every child no more than a full subtree, at least 15 below the root; the
// rest is shared out evenly, the first children one more. Every child then
// holds at least the fewest a subtree below the root may hold, because its
// parent does.
struct InnerShape {
  int Entries;
  std::uint64_t Each, OneMore;  // children [0, OneMore) hold Each + 1, the others Each
};

InnerShape ShapeOf(int height, std::uint64_t total, bool root) {
  const std::uint64_t most = MostIn(height - 1);
  // The fewest entries m with total - m <= (m + 1) * most.
  std::uint64_t m = std::max<std::uint64_t>(total / (most + 1), root ? 1 : kTbxMinEntries);
  const std::uint64_t rest = total - m;
  return InnerShape{static_cast<int>(m), rest / (m + 1), rest % (m + 1)};
}

std::uint64_t ChildTotal(const InnerShape& s, std::uint64_t j) {
  return s.Each + (j < s.OneMore ? 1 : 0);
}

// The height of a tree of the given entries: the lowest that holds them.
int HeightFor(std::uint64_t total) {
  int h = 1;
  while (MostIn(h) < total) ++h;
  return h;
}

std::uint64_t PagesOf(int height, std::uint64_t total, bool root) {
  if (height == 1) return 1;
  InnerShape s = ShapeOf(height, total, root);
  std::uint64_t pages = 1;
  for (std::uint64_t j = 0; j <= static_cast<std::uint64_t>(s.Entries); ++j)
    pages += PagesOf(height - 1, ChildTotal(s, j), false);
  return pages;
}

// One key in a run, as sorted in memory: its first eight bytes as a number
// that orders like them, its place in the key store and its record.
struct RunEntry {
  std::uint64_t Start;
  std::uint32_t At;
  std::int32_t Record;
};

std::uint64_t StartOf(std::string_view key) {
  std::uint8_t bytes[8] = {};
  std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 8));
  std::uint64_t start;
  std::memcpy(&start, bytes, 8);
  return InByteOrder(start);
}

// Keys in order, equal keys by record number.
bool Before(std::string_view a, std::int32_t ra, std::string_view b, std::int32_t rb) {
  int c = CompareViews(a, b);
  return c != 0 ? c < 0 : ra < rb;
}

// A stretch of the file written or read through a buffer of its own.
constexpr std::size_t kWriteChunk = std::size_t{4} << 20;

// The sorted keys one after another, from memory (a single run) or merged
// from the runs in the file.
class SortedKeys {
 public:
  virtual ~SortedKeys() = default;
  // The next key and its record; false at the end or on a read failure.
  virtual bool Next(std::string_view* key, std::int32_t* record) = 0;
};

// The keys of one run held in memory.
class HeldRun : public SortedKeys {
 public:
  HeldRun(const std::vector<RunEntry>& entries, const std::string& store)
      : entries_(entries), store_(store) {}
  bool Next(std::string_view* key, std::int32_t* record) override {
    if (next_ == entries_.size()) return false;
    const RunEntry& e = entries_[next_++];
    *key = std::string_view(store_).substr(e.At + 1, static_cast<std::uint8_t>(store_[e.At]));
    *record = e.Record;
    return true;
  }

 private:
  const std::vector<RunEntry>& entries_;
  const std::string& store_;
  std::size_t next_ = 0;
};

// The runs in the file, merged: each read through a buffer of its own, the
// run with the least key found by a heap. A run's key is a length byte, the
// key and the record number (4 bytes, low byte first).
class MergedRuns : public SortedKeys {
 public:
  struct Span {
    std::uint64_t Begin, End;
  };
  MergedRuns(DbFile& file, const std::vector<Span>& spans, std::size_t memory) : file_(file) {
    const std::size_t each =
        std::max<std::size_t>(std::size_t{64} << 10, memory / (spans.size() + 1));
    for (const Span& s : spans) {
      Reader r;
      r.Position = s.Begin;
      r.End = s.End;
      r.Buffer.resize(each);
      readers_.push_back(std::move(r));
    }
    for (std::size_t k = 0; k < readers_.size(); ++k)
      if (Advance(readers_[k])) heap_.push_back(k);
    std::make_heap(heap_.begin(), heap_.end(), Later{this});
  }
  bool Next(std::string_view* key, std::int32_t* record) override {
    if (failed_ || heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later{this});
    Reader& r = readers_[heap_.back()];
    held_.assign(r.Key);
    *key = held_;
    *record = r.Record;
    if (Advance(r)) {
      std::push_heap(heap_.begin(), heap_.end(), Later{this});
    } else {
      heap_.pop_back();
    }
    return !failed_;
  }

 private:
  struct Reader {
    std::uint64_t Position = 0, End = 0;  // of the file not yet read
    std::vector<std::uint8_t> Buffer;
    std::size_t At = 0, Held = 0;  // the buffer's unread bytes [At, Held)
    std::string_view Key;
    std::int32_t Record = 0;
  };
  struct Later {
    const MergedRuns* Runs;
    bool operator()(std::size_t a, std::size_t b) const {
      const Reader& x = Runs->readers_[a];
      const Reader& y = Runs->readers_[b];
      return Before(y.Key, y.Record, x.Key, x.Record);
    }
  };
  // At least n unread bytes in the buffer, unless the run ends first.
  bool Fill(Reader& r, std::size_t n) {
    if (r.Held - r.At >= n) return true;
    std::memmove(r.Buffer.data(), r.Buffer.data() + r.At, r.Held - r.At);
    r.Held -= r.At;
    r.At = 0;
    std::size_t take = static_cast<std::size_t>(
        std::min<std::uint64_t>(r.Buffer.size() - r.Held, r.End - r.Position));
    if (take > 0) {
      platform::File& f = *file_.Handle();
      f.Seek(r.Position);
      f.ReadExact(r.Buffer.data() + r.Held, take);
      if (!file_.CheckIo()) {
        failed_ = true;
        return false;
      }
      r.Position += take;
      r.Held += take;
    }
    return r.Held - r.At >= n;
  }
  // The run's next key made current; false at its end.
  bool Advance(Reader& r) {
    if (!Fill(r, 1)) return false;
    std::size_t length = r.Buffer[r.At];
    if (!Fill(r, 1 + length + 4)) {
      if (!failed_) {
        SetDbError(kDbIndexDamaged);  // a run cut short: the file was changed under the build
        failed_ = true;
      }
      return false;
    }
    r.Key = std::string_view(reinterpret_cast<const char*>(r.Buffer.data() + r.At + 1), length);
    r.Record = static_cast<std::int32_t>(GetLe32(r.Buffer.data() + r.At + 1 + length));
    r.At += 1 + length + 4;
    return true;
  }

  DbFile& file_;
  std::vector<Reader> readers_;
  std::vector<std::size_t> heap_;
  std::string held_;  // the key given out last (its run's buffer moves on)
  bool failed_ = false;
};

// The progress of a build from runs, in records: each record counts three
// times, when its key is read, when it goes out in its sorted run (a single
// run held in memory: when that is sorted) and when it goes into the tree.
// So the count moves from the first record read, never falls and ends at the
// number of records with the tree complete; reading and sorting take about
// two thirds of the time, merging and writing the tree the rest.
class RunsProgress {
 public:
  explicit RunsProgress(TbxIndex& index) : index_(index) {}
  void Add(std::uint64_t steps) {
    steps_ += steps;
    const auto done = static_cast<std::int32_t>(steps_ / 3);
    if (done == shown_) return;
    shown_ = done;
    index_.RebuildProgress(done);
  }

 private:
  TbxIndex& index_;
  std::uint64_t steps_ = 0;
  std::int32_t shown_ = 0;  // the first report is of one record, as in memory
};

// Writes the tree's pages other than the root in the order they are
// completed, which is the order of their numbers (2, 3, ...): a node is
// numbered once its children are, and the file is written front to back in
// large writes.
class TreeWriter {
 public:
  TreeWriter(TbxIndex& index, SortedKeys& keys, RunsProgress& progress)
      : index_(index), keys_(keys), progress_(progress) {
    pending_.reserve(kWriteChunk);
  }

  // The subtree of the given height and entries; its page number (the root:
  // its contents in `root`, numbered 1). 0 on a failure (the error is set).
  std::uint32_t Build(int height, std::uint64_t total, std::uint8_t* root) {
    std::array<std::uint8_t, kTbxPageSize> page{};
    std::uint8_t* node = root != nullptr ? root : page.data();
    if (height == 1) {
      for (std::uint64_t i = 1; i <= total; ++i)
        if (!Take(node, static_cast<int>(i))) return 0;
      SetCount(node, static_cast<int>(total));
    } else {
      InnerShape s = ShapeOf(height, total, root != nullptr);
      std::uint32_t child = Build(height - 1, ChildTotal(s, 0), nullptr);
      if (child == 0) return 0;
      SetChild(node, 0, child);
      for (int i = 1; i <= s.Entries; ++i) {
        if (!Take(node, i)) return 0;
        child = Build(height - 1, ChildTotal(s, static_cast<std::uint64_t>(i)), nullptr);
        if (child == 0) return 0;
        SetChild(node, i, child);
      }
      SetCount(node, s.Entries);
    }
    if (root != nullptr) return 1;
    pending_.insert(pending_.end(), node, node + kTbxPageSize);
    if (pending_.size() >= kWriteChunk && !WritePending()) return 0;
    return next_page_++;
  }
  bool WritePending() {
    if (pending_.empty()) return true;
    platform::File& f = *index_.Handle();
    f.Seek(static_cast<std::uint64_t>(first_pending_) * kTbxPageSize);
    f.Write(pending_.data(), pending_.size());
    if (!index_.CheckIo()) return false;
    first_pending_ += static_cast<std::uint32_t>(pending_.size() / kTbxPageSize);
    pending_.clear();
    return true;
  }
  std::uint32_t LastPage() const { return next_page_ - 1; }

 private:
  // The next key as entry i of the node.
  bool Take(std::uint8_t* node, int i) {
    std::string_view key;
    std::int32_t record = 0;
    if (!keys_.Next(&key, &record)) {
      if (PeekDbError() == 0) SetDbError(kDbIndexDamaged);  // fewer keys than records
      return false;
    }
    PutSlot(node, i, MakeSlot(key, record));
    progress_.Add(1);
    return true;
  }

  TbxIndex& index_;
  SortedKeys& keys_;
  RunsProgress& progress_;
  std::vector<std::uint8_t> pending_;
  std::uint32_t first_pending_ = 2, next_page_ = 2;
};

}  // namespace

// The keys of every record sorted in runs of at most `memory` bytes, then
// the tree written from them (tbx.h, Rebuild). The tree's place in the file
// is known before a key is read, so the runs go after it; the file is cut
// after the tree at the end.
void TbxIndex::BuildFromRuns(std::int32_t records, std::size_t memory) {
  const std::uint64_t total = static_cast<std::uint64_t>(records);
  const int height = HeightFor(total);
  const std::uint64_t pages = PagesOf(height, total, true);
  if (pages > kTbxMaxPages) {
    SetDbError(kDbNoMemory);  // more pages than a file may have
    return;
  }
  const std::uint64_t tree_end = (pages + 1) * kTbxPageSize;
  // Bytes of the key store and entries together, at most the memory given;
  // a run's key store stays within 4 GiB, the reach of an entry's place.
  const std::size_t budget = std::max<std::size_t>(memory, std::size_t{64} << 10);
  const std::size_t store_limit = std::min<std::size_t>(budget, std::size_t{0xFFFFFF00u});
  std::string store;
  std::vector<RunEntry> entries;
  entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(records), budget / 32));
  std::vector<MergedRuns::Span> spans;
  std::uint64_t run_end = tree_end;
  RunsProgress progress(*this);
  auto sort_run = [&] {
    std::sort(entries.begin(), entries.end(), [&](const RunEntry& a, const RunEntry& b) {
      if (a.Start != b.Start) return a.Start < b.Start;
      auto key = [&](const RunEntry& e) {
        return std::string_view(store).substr(e.At + 1, static_cast<std::uint8_t>(store[e.At]));
      };
      return Before(key(a), a.Record, key(b), b.Record);
    });
  };
  auto write_run = [&] {
    sort_run();
    std::vector<std::uint8_t> out;
    out.reserve(kWriteChunk + 260);
    std::uint64_t begin = run_end;
    auto flush = [&] {
      handle_->Seek(run_end);
      handle_->Write(out.data(), out.size());
      run_end += out.size();
      out.clear();
      return CheckIo();
    };
    for (const RunEntry& e : entries) {
      std::size_t length = static_cast<std::uint8_t>(store[e.At]);
      out.insert(out.end(), store.begin() + e.At, store.begin() + e.At + 1 + length);
      std::uint8_t rec[4];
      PutLe32(rec, static_cast<std::uint32_t>(e.Record));
      out.insert(out.end(), rec, rec + 4);
      progress.Add(1);
      if (out.size() >= kWriteChunk && !flush()) return false;
    }
    if (!out.empty() && !flush()) return false;
    spans.push_back({begin, run_end});
    entries.clear();
    store.clear();
    return true;
  };

  RecordKeyReader reader(*this);
  for (std::int32_t record = 1; record <= records; ++record) {
    std::string key = reader.KeyOf(record);
    if (PeekDbError() != 0) return;
    if (key.size() > 255) key.resize(255);
    if (!entries.empty() &&
        (store.size() + key.size() + 1 > store_limit ||
         store.size() + key.size() + 1 + (entries.size() + 1) * sizeof(RunEntry) > budget)) {
      if (!write_run()) return;
    }
    entries.push_back(RunEntry{StartOf(key), static_cast<std::uint32_t>(store.size()), record});
    store += static_cast<char>(key.size());
    store += key;
    progress.Add(1);
  }

  std::array<std::uint8_t, kTbxPageSize> root{};
  std::uint32_t last = 0;
  auto build = [&](SortedKeys& keys) {
    TreeWriter writer(*this, keys, progress);
    if (writer.Build(height, total, root.data()) == 0 || !writer.WritePending()) return;
    last = writer.LastPage();
  };
  if (spans.empty()) {
    sort_run();
    progress.Add(entries.size());
    HeldRun held(entries, store);
    build(held);
  } else {
    if (!entries.empty() && !write_run()) return;
    std::vector<RunEntry>().swap(entries);
    std::string().swap(store);
    MergedRuns merged(*this, spans, budget);
    build(merged);
  }
  if (PeekDbError() != 0) return;
  handle_->Seek(kTbxPageSize);
  handle_->Write(root.data(), root.size());
  handle_->Seek(tree_end);
  handle_->Truncate();
  if (!CheckIo()) return;
  SetHeaderLastPage(header_.data(), last == 0 ? 1 : last);
  cache_.KeepOnlyRoot(root.data());
  ++shape_;
  leaf_depth_ = height;
  if (records > 0) flags_ &= ~kEmpty;
}

}  // namespace db
