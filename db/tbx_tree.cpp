// The B-tree of an index on top of its page cache: loading and checking
// nodes, the seeks and moves, insert with splits and delete with
// redistribution and merges (the node layout is in tbx.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/tbx.h"
#include "db/tbx_internal.h"

namespace db {

using namespace tbx;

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
  std::uint8_t* node = cache_.Get(page);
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
  const std::uint8_t* s = KeyBytes(node, i);
  const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
  std::size_t length =
      std::min<std::size_t>(static_cast<std::size_t>(KeyLength(node, i)), kTbxMaxKey);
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
int TbxIndex::LastNotAbove(const std::uint8_t* node, int n, const std::string& key, int* c,
                           bool* failed) {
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
  flags_ = s.Flags;
  header_ = s.Header;
  path_ = s.Path;
  depth_ = s.Depth;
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
        if (found)
          depth_ = found_depth;
        else
          path_[0] = Rec(node, n);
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
        if (found)
          depth_ = found_depth;
        else
          path_[0] = Rec(node, 1);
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

// Positions on the first key, following leftmost children to a leaf.
void TbxIndex::GoTop() { GoToEnd(false); }

// Positions on the last key, following the children of last entries to a leaf.
void TbxIndex::GoBottom() { GoToEnd(true); }

// Next key in order; at the last key the position stays and EOF is set.
void TbxIndex::Next() { Step(true); }

// Previous key in order; at the first key the position stays and BOF is set.
void TbxIndex::Prev() { Step(false); }

// The first key (last: false) or the last key (last: true) from the root down.
void TbxIndex::GoToEnd(bool last) {
  if (!ReadyToMove()) return;
  SavedState saved = Save();
  depth_ = 1;
  path_[1] = 1;
  if (!Descend(last)) {
    Restore(saved);
    return;
  }
  flags_ &= ~(kBof | kEof);
}

// One key on (forward) or back. Entry i of a node lies between its children i - 1 and
// i, so from an inner node the walk goes down child i (forward) or i - 1 (back) to its
// first or last key; from a leaf it takes the leaf's neighbour entry, or climbs to the
// first parent with an entry on that side. Past the last (first) key the position stays
// and EOF (BOF) is set; a damaged page stops the walk with the position as it was.
void TbxIndex::Step(bool forward) {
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
    if (forward ? i < Count(node) : i > 1) {
      path_[0] = Rec(node, forward ? i + 1 : i - 1);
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
      if (forward ? j < Count(parent) : j > 0) {
        path_[0] = Rec(parent, forward ? j + 1 : j);
        return;
      }
    }
    Restore(saved);
    flags_ |= forward ? kEof : kBof;
    return;
  }
  if (depth_ >= kTbxMaxDepth) {
    SetDbError(kDbIndexDamaged);
    Restore(saved);
    return;
  }
  path_[depth_ + 1] = static_cast<std::int32_t>(Child(node, forward ? i : i - 1));
  ++depth_;
  if (!Descend(!forward)) Restore(saved);
}

// --- Insert ---------------------------------------------------------------------------

// Adds (record, key) after all equal keys. A full node splits into two of 15
// with the middle entry going up; a full root moves its contents to a new page
// so that the root stays page 1. Afterwards there is no current key.
void TbxIndex::Insert(std::int32_t record, const std::string& key) {
  InsertAt(record, key, nullptr);
}

// Follows the way an insert of the key would take down to the given depth (at
// most the leaves'), through cached pages only and without touching the use
// order, and asks the processor to fetch each page found, so that it is at
// hand when the next step (or the insert) comes to it. A plan begun before an
// inner node changed starts again from the root. There is no plan to be had
// when a page on the way is not cached or not what it should be, or when a
// comparison would need a record's full key.
void TbxIndex::AdvancePlan(const std::string& key, Plan* plan, int depth) {
  if (plan->Reached < 0) return;
  if (plan->Reached == 0 || plan->Shape != shape_) {
    if (Empty() || !cache_.Started() || leaf_depth_ < 2) {
      plan->Reached = -1;
      return;
    }
    plan->Pages[1] = 1;
    plan->Reached = 1;
    plan->Depth = 0;
    plan->Shape = shape_;
  }
  depth = std::min(depth, leaf_depth_);
  while (plan->Reached < depth) {
    int d = plan->Reached;
    plan->Reached = -1;  // until this step succeeds
    const std::uint8_t* node = cache_.Find(plan->Pages[static_cast<std::size_t>(d)]);
    if (node == nullptr) return;
    int n = Count(node);
    if (n < 1 || n > kTbxMaxEntries || IsLeaf(node)) return;
    // A stored key that fills its slot and equals the key's start would
    // have the search read the record's full key.
    if (key.size() >= static_cast<std::size_t>(kTbxMaxKey))
      for (int i = 1; i <= n; ++i)
        if (KeyLength(node, i) >= kTbxMaxKey &&
            std::memcmp(KeyBytes(node, i), key.data(), kTbxMaxKey) == 0)
          return;
    bool not_above = false;
    int lo = HintedLastNotAbove(node, n, key, *plan, d, &not_above);
    std::uint32_t page = not_above ? Child(node, lo) : Child(node, 0);
    if (page < 2 || page > LastPage()) return;
    plan->Pages[static_cast<std::size_t>(d + 1)] = page;
    plan->Reached = d + 1;
    cache_.Prefetch(page);
  }
  if (plan->Reached == leaf_depth_) plan->Depth = leaf_depth_;
}

// LastNotAbove in an inner node of n entries at the depth, for a plan: the
// entry's number, *not_above when its key is <= the key (else every key is
// greater and the number is 1). An earlier key of the batch that searched the
// same node, with no inner node changed since, narrows the search. The node
// holds no stored key that would need a record's full key.
int TbxIndex::HintedLastNotAbove(const std::uint8_t* node, int n, const std::string& key,
                                 const Plan& plan, int depth, bool* not_above) {
  PlanHints& h = hints_;
  const auto d = static_cast<std::size_t>(depth);
  const std::uint32_t page = plan.Pages[d];
  if (h.Active && h.Shape != shape_) {
    h.Page.fill(0);
    h.Shape = shape_;
  }
  bool failed = false;
  int lo = 1, c = 0;
  const bool hinted = h.Active && h.Page[d] == page && h.Order[d] <= plan.Order;
  const int known = hinted ? std::min(h.Lo[d], n) : 0;
  if (hinted && h.Ascending && known > 0) {
    // Entry `known` is <= the earlier key <= this one: the answer is there or later.
    lo = known;
    int hi = n;
    while (hi > lo) {
      int mid = lo == known ? lo + 1 : (lo + hi + 1) / 2;  // the next entry first
      if (CompareEntry(node, mid, key, &failed) <= 0) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    c = -1;
  } else if (hinted && !h.Ascending && known == 0) {
    c = 1;  // every key is greater than the earlier key >= this one
  } else if (hinted && !h.Ascending) {
    // Every entry after `known` is greater than the earlier key >= this one.
    c = CompareEntry(node, known, key, &failed);
    if (c <= 0)
      lo = known;
    else if (known > 1)
      lo = LastNotAbove(node, known - 1, key, &c, &failed);
  } else {
    lo = LastNotAbove(node, n, key, &c, &failed);
  }
  *not_above = c <= 0;
  if (h.Active && (h.Page[d] != page || h.Order[d] <= plan.Order)) {
    h.Page[d] = page;
    h.Order[d] = plan.Order;
    h.Lo[d] = *not_above ? lo : 0;
  }
  return lo;
}

// Insert, with the pages of a plan (if any, and still good) taken for the
// inner nodes in place of searching them.
void TbxIndex::InsertAt(std::int32_t record, const std::string& key, const Plan* plan) {
  if (!ReadyToUse()) return;
  struct Unpin {
    TbxIndex* Index;
    ~Unpin() { Index->cache_.ReleasePins(); }
  } unpin{this};
  std::uint8_t* node = nullptr;
  int i = 1;
  if (Empty()) {
    depth_ = 1;
    path_[1] = 1;
    node = cache_.Get(1);
    if (node == nullptr) return;
  } else {
    // The place after the last key <= key: down from the root through the
    // child after the last entry <= key (the leftmost child when there is
    // none) to a leaf, where the new entry follows the last entry <= key. This
    // is where a seek of the last key <= key and, when that key lies in an
    // inner node, a step to the next key would put it.
    // An inner node unchanged since the plan was made leads where it did then.
    bool planned = plan != nullptr && plan->Depth > 1 && plan->Shape == shape_;
    flags_ &= ~(kBof | kEof);
    SavedState saved = Save();
    depth_ = 1;
    for (;;) {
      if (planned && depth_ < plan->Depth) {
        int n = 0;
        node = SearchNode(&n);
        if (node == nullptr) {
          Restore(saved);
          return;
        }
        if (!IsLeaf(node)) {
          path_[depth_ + 1] =
              static_cast<std::int32_t>(plan->Pages[static_cast<std::size_t>(depth_ + 1)]);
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
  cache_.SetPinned(static_cast<std::uint32_t>(path_[depth_]), true);
  Slot entry = MakeSlot(key, record);

  while (Count(node) >= kTbxMaxEntries) {
    ++shape_;
    if (depth_ == 1) {
      ++leaf_depth_;
      // The root's contents move to a new page P; the root becomes a node
      // with P as its only (leftmost) child.
      if (cache_.New() == nullptr) return;
      std::uint32_t p = cache_.NewestPage();
      cache_.Swap(1, p);
      std::uint8_t* root = cache_.Find(1);
      SetCount(root, 0);
      SetChild(root, 0, p);
      cache_.SetClean(1, false);
      cache_.SetPinned(p, true);
      path_[2] = static_cast<std::int32_t>(p);
      depth_ = 2;
      node = cache_.Find(p);
    }
    std::uint8_t* right = cache_.New();
    if (right == nullptr) return;
    std::uint32_t r = cache_.NewestPage();
    std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
    cache_.SetClean(page, false);
    cache_.SetPinned(page, false);
    // The 31 entries in order; 15 stay, the 16th goes up, 15 go right.
    std::array<Slot, kTbxMaxEntries + 1> all;
    for (int k = 1, m = 0; k <= kTbxMaxEntries + 1; ++k) {
      if (k == i)
        all[k - 1] = entry;
      else
        all[k - 1] = GetSlot(node, ++m);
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
    cache_.SetPinned(parent_page, true);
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
  MoveSlots(node, i + 1, i, n - i + 1);
  PutSlot(node, i, entry);
  SetCount(node, n + 1);
  std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
  cache_.SetClean(page, false);
  if (page != 1) cache_.SetPinned(page, false);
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
    TbxIndex* Index;
    ~Unpin() { Index->cache_.ReleasePins(); }
  } unpin{this};
  std::uint32_t page = static_cast<std::uint32_t>(path_[depth_]);
  std::uint8_t* node = LoadNode(page, depth_);
  if (node == nullptr) return;
  cache_.SetClean(page, false);
  int i = FindRecord(node, path_[0]);
  if (i == 0) {
    SetDbError(kDbIndexDamaged);
    return;
  }
  if (!IsLeaf(node)) {
    std::uint32_t inner = page;
    cache_.SetPinned(inner, true);
    Next();
    if (PeekDbError() != 0) return;
    page = static_cast<std::uint32_t>(path_[depth_]);
    std::uint8_t* leaf = LoadNode(page, depth_);
    if (leaf == nullptr) return;
    cache_.SetClean(page, false);
    PutKeyAndRecord(cache_.Find(inner), i, GetSlot(leaf, 1));
    if (inner != 1) cache_.SetPinned(inner, false);
    node = leaf;
    i = 1;
  }
  for (;;) {
    int n = Count(node);
    MoveSlots(node, i, i + 1, n - i);
    SetCount(node, --n);
    page = static_cast<std::uint32_t>(path_[depth_]);
    if (depth_ == 1) {
      if (n == 0) flags_ |= kEmpty;
      break;
    }
    if (n != kTbxMinEntries - 1) break;

    // Rebalance the node of 14 with a sibling.
    cache_.SetPinned(page, true);
    std::uint32_t parent_page = static_cast<std::uint32_t>(path_[depth_ - 1]);
    std::uint8_t* parent = LoadNode(parent_page, depth_ - 1);
    if (parent == nullptr) return;
    cache_.SetClean(parent_page, false);
    cache_.SetPinned(parent_page, true);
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
      cache_.SetClean(s_page, false);
      cache_.SetPinned(s_page, true);
      int s = sc - (kTbxMinEntries - 1);
      Slot sep = GetSlot(parent, 1);
      SetSlotChild(&sep, Child(sb, 0));
      PutSlot(node, n + 1, sep);
      for (int k = 1; k <= s - 1; ++k) PutSlot(node, n + 1 + k, GetSlot(sb, k));
      SetCount(node, n + s);
      PutKeyAndRecord(parent, 1, GetSlot(sb, s));
      SetChild(sb, 0, Child(sb, s));
      MoveSlots(sb, 1, s + 1, sc - s);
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
      cache_.SetClean(left, false);
      cache_.SetPinned(left, true);
    }
    if (parent_page != 1) cache_.SetPinned(parent_page, false);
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
      for (int k = 1; k <= kTbxMinEntries - 1; ++k)
        PutSlot(lb, kTbxMinEntries + 1 + k, GetSlot(ub, k));
      SetCount(lb, kTbxMaxEntries);
      cache_.Free(under);
      if (PeekDbError() != 0) return;
      cache_.SetClean(under, true);
      cache_.SetPinned(under, false);
      if (Count(parent) == 1) {
        // The root loses its only separator: the merged node becomes the root.
        // Its old page goes to the free list as well; its cache entry (now
        // holding the old root's contents) must never be written over the
        // free-list link.
        cache_.Swap(left, 1);
        cache_.SetClean(1, false);
        cache_.Free(left);
        if (PeekDbError() != 0) return;
        cache_.SetClean(left, true);
        cache_.SetPinned(left, false);
        depth_ = 1;
        break;
      }
      cache_.SetPinned(left, false);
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

}  // namespace db
