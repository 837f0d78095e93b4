// CheckTbx: an integrity check of an index file against its data file. It
// walks the whole tree and the free list as stored on disk and reports every
// broken rule of a sound index, one line each.
#pragma once

#include <string>
#include <vector>

#include "db/tbx.h"

namespace db {

// Checks the index (flushed first when it is open, so that the file shows its
// current state). Rules: "TBX" signature and at least 2048 bytes; root on page
// 1; the last page within the file; 15..30 entries in every node but the root
// (0..30); all leaves at one depth, at most 8; every child page within
// 2..last page and reached once; keys in order by the full key, each stored key
// the first 23 characters of its record's key; every record of the data file
// exactly once; the free list within 2..last page, without a cycle and apart
// from the tree; every page from 2 to the last either in the tree or free.
// The keys are read from the data file when it is open (all of them, in blocks
// of records, before the walk); otherwise only the structure is checked.
// Returns the problems found (empty when all is well). An engine error pending
// on entry, or one from the flush, is reported and left pending; errors met
// while reading records are reported and taken (code and file name).
std::vector<std::string> CheckTbx(TbxIndex& index);

}  // namespace db
