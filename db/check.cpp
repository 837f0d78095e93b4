// CheckTbx: the integrity check of an index file; see check.h.
#include "db/check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "db/tbx_page.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

namespace {

using Page = std::array<std::uint8_t, kTbxPageSize>;

// Files up to this size are read whole, in one read; larger ones page by page.
constexpr std::uint64_t kWholeFileLimit = 64u << 20;

// The file's pages, read straight from disk.
class PageReader {
 public:
  // The I/O status is taken once after opening and kept, so a file that cannot be opened makes
  // each later read return false. A failed read of the whole file leaves status_ at 0 and held_
  // false: the pages are then read one at a time, and a damaged spot spoils only the reads that
  // touch it.
  explicit PageReader(const std::string& name) : file_(name) {
    if (file_.ResetReadOnly()) size_ = file_.Size();
    status_ = platform::TakeIoStatus();
    if (status_ == 0 && size_ <= kWholeFileLimit) {
      whole_.resize(static_cast<std::size_t>(size_));
      file_.ReadExact(whole_.data(), whole_.size());
      if (platform::TakeIoStatus() == 0) held_ = true;
    }
  }
  std::uint64_t Size() const { return size_; }
  int Status() const { return status_; }
  // A page that the file holds only in part counts as unreadable. The buffer is zeroed first, so a
  // refused read leaves no bytes of an earlier page in it.
  bool Read(std::uint64_t page, Page* out) {
    out->fill(0);
    if (status_ != 0 || (page + 1) * kTbxPageSize > size_) return false;
    return ReadAt(page * kTbxPageSize, out->data(), out->size());
  }
  // The free-list link at the start of a page (a freed page that was never
  // written in full holds just these 4 bytes).
  bool ReadLink(std::uint64_t page, std::uint32_t* link) {
    std::uint8_t b[kFreeLinkBytes] = {};
    if (status_ != 0 || page * kTbxPageSize + kFreeLinkBytes > size_) return false;
    if (!ReadAt(page * kTbxPageSize, b, kFreeLinkBytes)) return false;
    *link = FreeLink(b);
    return true;
  }

 private:
  // Makes no range check of its own: both callers compare the end of the range with size_ first,
  // and the copy from whole_ relies on that.
  bool ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t n) {
    if (held_) {
      std::memcpy(out, whole_.data() + position, n);
      return true;
    }
    file_.Seek(position);
    file_.ReadExact(out, n);
    return platform::TakeIoStatus() == 0;
  }

  platform::File file_;
  std::uint64_t size_ = 0;
  int status_ = 0;
  bool held_ = false;  // the whole file is in whole_
  std::vector<std::uint8_t> whole_;
};

// The keys of all records of the data file, read in record order in blocks.
// A record whose key cannot be read keeps the error code (and the error is
// taken); after a failed block read the keys are read record by record, so
// that every record that can be read still is.
class RecordKeys {
 public:
  // Two extra slots, because records count from 1 and each needs an end as well as a start. The
  // keys "AB", "" and "C" give start_ = 0, 0, 2, 2, 3, so record 2 has the empty range [2, 2) and
  // record 3 has [2, 3).
  RecordKeys(TbxIndex& index, std::int32_t records)
      : start_(static_cast<std::size_t>(records) + 2, 0) {
    TbxIndex::RecordKeyReader reader(index);
    bool blocks = true;
    for (std::int32_t r = 1; r <= records; ++r) {
      std::string key = blocks ? reader.KeyOf(r) : index.KeyOf(r);
      if (PeekDbError() != 0 && blocks) {
        // The error must be taken before the retry, or the test below would blame this record even
        // when the single read succeeds.
        TakeDbError();
        TakeDbErrorFile();
        blocks = false;
        key = index.KeyOf(r);
      }
      if (PeekDbError() != 0) {
        // Records are visited in ascending order, which keeps errors_ sorted for the binary search
        // in Error. The cleared key gives the record an empty range.
        errors_.emplace_back(r, TakeDbError());
        TakeDbErrorFile();
        key.clear();
      }
      keys_ += key;
      start_[static_cast<std::size_t>(r) + 1] = keys_.size();
    }
  }
  // The view points into keys_, which no longer changes after construction, so it stays valid as
  // long as this object lives.
  std::string_view Key(std::int32_t record) const {
    std::size_t r = static_cast<std::size_t>(record);
    return std::string_view(keys_).substr(start_[r], start_[r + 1] - start_[r]);
  }
  // The error met reading the record's key, 0 when none.
  int Error(std::int32_t record) const {
    auto it = std::lower_bound(errors_.begin(), errors_.end(), std::make_pair(record, 0));
    return it != errors_.end() && it->first == record ? it->second : 0;
  }

 private:
  std::string keys_;                // the keys one after another
  std::vector<std::size_t> start_;  // record r's key is keys_[start_[r], start_[r + 1])
  std::vector<std::pair<std::int32_t, int>> errors_;  // (record, error), by record
};

}  // namespace

// Returns one line of text per problem, and an empty list when none was found. The tree is walked
// first, then the free list, both marking pages in owner; pages left unmarked belong to neither.
// The walk also counts in seen how often each record occurs, which the last step compares with
// exactly once. Damage is reported and the check goes on where it can; only a pending engine
// error, a failed flush or an unusable file ends it early.
std::vector<std::string> CheckTbx(TbxIndex& index) {
  std::vector<std::string> problems;
  auto report = [&](const std::string& text) { problems.push_back(text); };
  if (!DbEntryCheck()) {
    report("engine error " + std::to_string(PeekDbError()) + " pending; nothing checked");
    return problems;
  }
  if (index.IsOpen()) {
    // The check reads the file itself, not the index object, so changes still held in memory have
    // to reach the disk first.
    index.Flush();
    if (PeekDbError() != 0) {
      report("flushing the index failed with error " + std::to_string(PeekDbError()) +
             " (left pending)");
      return problems;
    }
  }
  PageReader reader(index.Name());
  if (reader.Status() != 0) {
    report("index file cannot be read (I/O error " + std::to_string(reader.Status()) + ")");
    return problems;
  }
  Page header;
  if (reader.Size() < 2u * kTbxPageSize || !reader.Read(0, &header) ||
      !HasSignature(header.data())) {
    report("not an index file (shorter than 2048 bytes or no TBX signature)");
    return problems;
  }
  std::uint32_t root = HeaderRoot(header.data());
  std::uint32_t free_head = HeaderFreeHead(header.data());
  std::uint32_t last = HeaderLastPage(header.data());
  // Only reported: the walk below starts at page 1 whatever the header says.
  if (root != 1) report("root page is " + std::to_string(root) + ", not 1");
  std::uint64_t pages_in_file = reader.Size() / kTbxPageSize;
  if (last < 1) {
    report("last page is 0");
    last = 1;
  }
  // Only the first 4 bytes of the last page are required, since it may be a freed page holding
  // just its link. With last = 5, 5124 bytes are enough; with 5000 bytes, last drops to (5000 - 4)
  // / 1024 = 4.
  if (static_cast<std::uint64_t>(last) * kTbxPageSize + 4 > reader.Size()) {
    report("last page " + std::to_string(last) + " lies beyond the end of the file (" +
           std::to_string(pages_in_file) + " pages)");
    // Walk only what the file holds: the highest page whose link exists.
    last =
        static_cast<std::uint32_t>(std::max<std::uint64_t>((reader.Size() - 4) / kTbxPageSize, 1));
  }
  DbfFile* data = index.DataFile();
  bool with_keys = data != nullptr && data->IsOpen();
  std::int32_t records = data != nullptr ? data->RecordCount() : 0;
  if (!with_keys) report("data file not open: keys and records not checked");
  std::unique_ptr<RecordKeys> keys;
  if (with_keys) keys = std::make_unique<RecordKeys>(index, records);
  std::vector<int> seen(static_cast<std::size_t>(records > 0 ? records : 0) + 1, 0);
  std::vector<std::uint8_t> owner(static_cast<std::size_t>(last) + 1, 0);  // 1 tree, 2 free
  int leaf_depth = -1;
  bool have_previous = false;
  std::string_view previous;
  std::int32_t previous_record = 0;

  // Visits a subtree in key order: child 0, entry 1, child 1, entry 2 and so on to child n. The
  // previous key is shared by all levels of the recursion, so order is also checked across page
  // boundaries.
  std::function<void(std::uint32_t, int)> visit = [&](std::uint32_t page, int depth) {
    std::string where = "page " + std::to_string(page);
    if (depth > kTbxMaxDepth) {
      report(where + ": depth beyond " + std::to_string(kTbxMaxDepth));
      return;
    }
    // Has to come before owner is indexed. Page 1 is accepted only as the root, at depth 1.
    if (page < 1 || page > last || (depth > 1 && page == 1)) {
      report(where + ": child page outside 2.." + std::to_string(last));
      return;
    }
    if (owner[page] != 0) {
      report(where + ": reached twice (a cycle or a shared page)");
      return;
    }
    // Marked before the read, so an unreadable page still counts as part of the tree and is not
    // reported again as lost.
    owner[page] = 1;
    Page node;
    if (!reader.Read(page, &node)) {
      report(where + ": cannot be read");
      return;
    }
    int n = Count(node.data());
    bool leaf = IsLeaf(node.data());
    if (n > kTbxMaxEntries) {
      report(where + ": " + std::to_string(n) + " entries (more than 30)");
      // Keeps the loop below within the entries a page can hold.
      n = kTbxMaxEntries;
    } else if (page != 1 && n < kTbxMinEntries) {
      report(where + ": " + std::to_string(n) + " entries (fewer than 15)");
    }
    if (page == 1 && n == 0 && !leaf) report(where + ": empty root with a child");
    if (leaf) {
      if (leaf_depth < 0)
        leaf_depth = depth;
      else if (leaf_depth != depth)
        report(where + ": leaf at depth " + std::to_string(depth) + ", others at " +
               std::to_string(leaf_depth));
    }
    // Runs one step past the last entry, because n entries separate n + 1 children.
    for (int i = 0; i <= n; ++i) {
      if (!leaf) {
        std::uint32_t child = Child(node.data(), i);
        if (child == 0)
          report(where + " entry " + std::to_string(i) + ": no child in an internal node");
        else
          visit(child, depth + 1);
      }
      if (i == n) break;
      const int e = i + 1;
      auto entry_name = [&] { return where + " entry " + std::to_string(e); };
      if (int length = KeyLength(node.data(), e); length > kTbxMaxKey)
        report(entry_name() + ": key of " + std::to_string(length) + " characters");
      std::string_view stored = StoredKey(node.data(), e);
      std::int32_t record = Rec(node.data(), e);
      if (record < 1 || record > records) {
        report(entry_name() + ": record " + std::to_string(record) + " outside 1.." +
               std::to_string(records));
        continue;
      }
      // Counted before the key is looked at, so an entry with a wrong or unreadable key does not
      // make its record appear missing as well.
      ++seen[static_cast<std::size_t>(record)];
      if (!with_keys) continue;
      if (int error = keys->Error(record); error != 0) {
        report(entry_name() + ": key of record " + std::to_string(record) + " unreadable (error " +
               std::to_string(error) + ")");
        continue;
      }
      // The page stores at most kTbxMaxKey characters, so only that prefix is compared with it,
      // while the order is judged on the full key. Equal neighbours are accepted.
      std::string_view full = keys->Key(record);
      if (full.substr(0, kTbxMaxKey) != stored)
        report(entry_name() + ": stored key differs from the key of record " +
               std::to_string(record));
      // Byte-wise on unsigned bytes, a proper prefix first, as CompareKeys.
      if (have_previous && previous.compare(full) > 0)
        report(entry_name() + ": key of record " + std::to_string(record) +
               " sorts before that of record " + std::to_string(previous_record));
      // Moves on even after an order problem, so each key is judged against its nearest readable
      // predecessor: A, C, B, D gives one report, for B.
      previous = full;
      previous_record = record;
      have_previous = true;
    }
  };
  visit(1, 1);

  // Needs the finished tree walk, whose marks show a page that is both in use and free. The first
  // fault ends the chain, and free pages beyond it then turn up as lost below.
  std::uint32_t p = free_head;
  while (p != 0) {
    std::string where = "free page " + std::to_string(p);
    if (p < 2 || p > last) {
      report(where + ": outside 2.." + std::to_string(last));
      break;
    }
    if (owner[p] == 1) {
      report(where + ": also in the tree");
      break;
    }
    if (owner[p] == 2) {
      report(where + ": the free list runs in a cycle");
      break;
    }
    owner[p] = 2;
    if (!reader.ReadLink(p, &p)) {
      report(where + ": cannot be read");
      break;
    }
  }
  std::uint32_t lost = 0;
  // All lost pages are counted but only ten are named: 13 give ten lines and a total.
  for (std::uint32_t q = 2; q <= last; ++q)
    if (owner[q] == 0 && ++lost <= 10)
      report("page " + std::to_string(q) + ": neither in the tree nor on the free list");
  if (lost > 10)
    report(std::to_string(lost) + " pages neither in the tree nor on the free list in all");

  if (with_keys) {
    int missing = 0, doubled = 0;
    // Skipped without an open data file, as there are then no keys to check against. The two
    // counters cap their lines separately, again at ten each.
    for (std::int32_t r = 1; r <= records; ++r) {
      int k = seen[static_cast<std::size_t>(r)];
      if (k == 1) continue;
      if (k == 0 && ++missing <= 10) report("record " + std::to_string(r) + ": not in the index");
      if (k > 1 && ++doubled <= 10)
        report("record " + std::to_string(r) + ": in the index " + std::to_string(k) + " times");
    }
    if (missing > 10) report(std::to_string(missing) + " records not in the index in all");
    if (doubled > 10)
      report(std::to_string(doubled) + " records in the index more than once in all");
  }
  return problems;
}

}  // namespace db
