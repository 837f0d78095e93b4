// The table engine as one object: every piece of state the engine keeps between
// operations.
//
// The sticky error and the file it names, the memo exchange file, the source of
// today's date for the data files' headers, the sort buffer of the rebuilds and
// how far a rebuild may grow an index's page cache live in one Engine, the way a pager
// owns its error: every operation starts with the entry check on the engine's
// error and does nothing while a code is pending (errors.h). The free functions
// of errors.h, memo.h (the exchange file) and dbf.h (SetDbToday, DbToday) work on
// TheEngine(); ResetEngine() gives a fresh one and so cannot forget a piece.
//
// What stays outside, on purpose:
//   - each index's page cache (tbx_cache.h): the index owns it;
//   - the I/O status word and the file system: the virtual PC's (platform/files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace db {

struct DbfDate;
// A stand-in for the virtual PC's date (SetDbToday, dbf.h); nullptr is that date.
using DbTodayFunction = DbfDate (*)();

// The memo exchange file (memo.h): its name and handle. One 512-byte transfer
// buffer serves the copies in both directions.
struct MemoExchange {
  static constexpr const char* kDefaultName = "MEMO.TMP";
  std::string Name = kDefaultName;
  platform::File File;
  char Transfer[512] = {};
};

// The rebuilds' sort buffer: 16384 bytes unless SetSortBufferSize (tbx.h) says more.
inline constexpr std::uint32_t kSortBufferDefault = 16384;
// How many pages an index's cache may grow to during a rebuild unless
// SetRebuildCachePages (tbx.h) says otherwise: 262,144 (256 MiB), taken only as
// the tree grows. A tool that knows the machine sets its own (zenitharo-db:
// a quarter of the memory).
inline constexpr std::size_t kRebuildCachePagesDefault = 262144;

class Engine {
 public:
  // Makes sure the virtual PC exists first, so that it outlives the engine (the
  // exchange file closes through its file system).
  Engine();

  // The error state (errors.h has the contract of each, as TakeDbError etc.).
  std::uint16_t TakeError();
  std::string TakeErrorFile();
  std::uint16_t PeekError() const { return error_; }
  bool EntryCheck();
  void SetError(std::uint16_t code);
  void SetIoError(std::uint16_t code, const std::string& file_name);

  MemoExchange Exchange;
  DbTodayFunction Today = nullptr;
  std::vector<std::uint8_t> SortBuffer;  // empty until the first rebuild needs it
  std::size_t RebuildCachePages = kRebuildCachePagesDefault;

 private:
  friend class DbErrorSetAside;
  std::uint16_t error_ = 0;  // the pending code, 0 for none
  std::string error_file_;   // full path of the file the last I/O failure concerned
};

// The process's one engine.
Engine& TheEngine();
// A fresh engine: no code or file name pending, the exchange file closed under
// its default name, the date from the virtual PC. The I/O status word stays as
// it was.
void ResetEngine();

}  // namespace db
