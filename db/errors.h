// The engine error state: the engine's one error code and the name of the file the
// last I/O failure concerned. The engine never stops the program and never raises
// an error to its caller; every operation that may fail starts with the entry
// check and does nothing while a code is pending. Callers run a sequence of
// operations and look at the state afterwards. The state is the one engine's
// (engine.h); these functions are its interface.
//
// Codes below 300 are I/O codes passed on from the file layer (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 100 read past the end,
// 101 write failure, 103 file not open); 300 and above are the engine's own.
#pragma once

#include <cstdint>
#include <string>

namespace db {

enum DbErrorCode : std::uint16_t {
  kDbOk = 0,
  kDbFileNotOpen = 103,      // operation on a data, memo or index file that is not open
  kDbPendingIoStatus = 300,  // an I/O status was left unread by code outside the engine
  kDbNoMemory = 301,         // not enough free memory
  kDbRenameOpenFile = 302,   // rename of a file that is open
  kDbNotDataFile = 303,      // not a valid data file
  kDbStructureFixed = 304,   // field definition after the structure is fixed
  kDbDuplicateField = 305,   // duplicate field name
  kDbBadFieldName = 306,
  kDbBadFieldType = 307,
  kDbBadFieldLength = 308,
  kDbBadDecimals = 309,
  kDbNoFields = 310,           // CreateFile without fields
  kDbStructureNotFixed = 311,  // data file opened before its structure is fixed
  kDbNoRecords = 312,          // no records, or no current record
  kDbRecordOutOfRange = 313,
  kDbFieldOutOfRange = 314,
  kDbFieldDoesNotFit = 315,   // text too long, or not a valid number, logical, date or memo block
  kDbIndexWithoutData = 351,  // index created or opened without a data file
  kDbNotIndexFile = 352,      // shorter than 2048 bytes or no "TBX" signature
  kDbNoCurrentKey = 353,
  kDbIndexEmpty = 354,
  kDbTooManyIndexes = 401,  // more than 12 indexes on a table
  kDbFieldNameNotFound = 402,
  kDbNoIndex = 403,       // operation needs an index and the table has none
  kDbForeignIndex = 404,  // index of another data file, or its file was refused
};

// Returns the code and clears it; a pending I/O status with no code becomes 300.
std::uint16_t TakeDbError();
// Returns the file name of the last I/O failure and clears it.
std::string TakeDbErrorFile();
// The pending code without clearing it (for the engine's own checks and for tests).
std::uint16_t PeekDbError();

// Whether the named file can be opened for reading and writing: 0 when it can,
// else the open's I/O status. Neither sets nor clears the engine error, and
// leaves the pending I/O status as it found it.
int FileOpenStatus(const std::string& name);

// --- For the engine's own operations ------------------------------------------------

// The entry check: true when the operation may go on. A pending I/O status left
// by code outside the engine becomes 300 first.
bool DbEntryCheck();
// Records an engine check failure (301-315, 351-354, 401-404); the file name stays.
void SetDbError(std::uint16_t code);
// Records an I/O failure with the full path of the file concerned.
void SetDbIoError(std::uint16_t code, const std::string& file_name);
// Reads (and clears) the file layer's status after an engine file operation; a
// non-zero status becomes the engine code, with the file's full path when
// record_name is set. Returns true when there was no failure.
bool DbCheckIo(const std::string& file_name, bool record_name = true);

// Clean-up with an error pending: sets the code (and file name) aside on
// construction, clearing the code so that clean-up calls can run, and puts them
// back on destruction; errors of the clean-up are then lost, the first error is
// what the caller sees. When no code was pending, a clean-up error stays.
class DbErrorSetAside {
 public:
  DbErrorSetAside();
  ~DbErrorSetAside();
  DbErrorSetAside(const DbErrorSetAside&) = delete;
  DbErrorSetAside& operator=(const DbErrorSetAside&) = delete;

 private:
  std::uint16_t code_;
  std::string file_;
};

}  // namespace db
