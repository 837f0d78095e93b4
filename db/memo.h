// Memo texts: the ".DBT" memo file beside a data file and the memo exchange
// file through which texts pass in and out of the engine.
//
// Memo file layout (512-byte blocks, block n at offset n * 512, little-endian)
//   BLOCK OFFSET SIZE CONTENT
//   0     0      4    number of blocks in the file: size div 512, plus 1 when the
//                     size is not a multiple of 512 (written on table flush and
//                     close; a new file has 01 20 20 20 until then)
//   0     4      508  not used (spaces in a new file)
//   1...  0      n    texts: each starts on a block boundary, runs over as many
//                     blocks as it needs and ends with a 0x1A byte. This engine
//                     writes two (0x1A 0x1A, as dBASE III programs expect), so
//                     a text of n bytes takes (n + 2) / 512 blocks, rounded up;
//                     reading stops at the first 0x1A. The bytes after the end
//                     marks up to the end of the text's last block are undefined
//
// An M field holds the number of its text's first block, right-aligned in 10
// characters; all spaces means no memo. Texts are never freed: a text that
// outgrows its blocks is written anew at the end of the file.
//
// The exchange file (default "MEMO.TMP") is the engine's (engine.h), one for all tables: reading a memo field
// copies the text, with its 0x1A, into it; writing a memo field takes the
// exchange file's whole content as the new text. The table object (DbTable)
// calls these routines from GetFieldByIndex, PutFieldByIndex, Open, Flush and Close.
#pragma once

#include <cstdint>
#include <string>

#include "db/db_file.h"
#include "db/dbf.h"

namespace db {

inline constexpr int kMemoBlockSize = 512;
inline constexpr std::uint8_t kMemoEnd = 0x1A;
// A memo text is read up to this many bytes; the rest of a longer text (or of
// a damaged file whose end mark is missing) is left unread.
inline constexpr std::uint64_t kMemoTextLimit = 65536;

// --- The exchange file -----------------------------------------------------------

// SetMemoExchangeFile with an empty name ("MEMO.TMP"). Called once at start-up.
void UseDefaultMemoExchangeFile();
// Chooses and creates (empties) the exchange file; name cut to 79 characters,
// empty means "MEMO.TMP". On failure the previous name is taken and created
// again, and the failure's I/O code stays the engine error.
void SetMemoExchangeFile(const std::string& name);
// The exchange file's name as chosen (not expanded).
const std::string& MemoExchangeFileName();
// Creates (empties) the exchange file and leaves it open for output; on failure
// the I/O code becomes the engine error with the exchange file's name.
void EmptyMemoExchangeFile();
// Closes the exchange file (packing closes it while it rewrites the memo file).
void CloseMemoExchangeFile();
// Closes the exchange file and removes it from the disk (at the end of the
// program). Touches neither the engine error nor the pending I/O status.
void RemoveMemoExchangeFile();

// --- The memo file --------------------------------------------------------------------

// The memo file's name for a data file: same directory and name, extension ".DBT".
std::string MemoFileNameFor(const std::string& data_file_name);
// True when the data file has memo (HasMemo) and field n is of type M.
bool IsMemoField(DbfFile& data, int n);

// GetFieldByIndex for field n: for a memo field, copies its text (with the
// ending 0x1A; at most kMemoTextLimit bytes of it) into the emptied exchange
// file and returns the field's text (the block number; ten spaces for no memo,
// "" on error). Other fields: GetField.
// 103 with the data file's name when the data file (or memo file) is not open.
std::string GetMemoField(DbfFile& data, DbFile* memo, int n);
// PutFieldByIndex for field n: for a memo field, stores the exchange file's
// content, then 0x1A 0x1A, as the field's text (text is not used): in place when it fits the old
// text's blocks, else appended at the end of the memo file, with the new block
// number written into the record at once. Other fields: PutField (n, text).
void PutMemoField(DbfFile& data, DbFile* memo, int n, const std::string& text);
// Writes the block count as 4 bytes at offset 0 of the open memo file (the
// memo part of DbTable's Flush and Close).
void WriteMemoHeader(DbFile& memo);

// For tools and tests: the text starting at block `block` of an open memo file,
// without its 0x1A (up to the end of the file when there is none), at most
// kMemoTextLimit bytes; *cut (when given) tells whether the text went on beyond
// that. False, with the engine error set, on an I/O failure.
bool ReadMemoText(DbFile& memo, std::int64_t block, std::string* text, bool* cut = nullptr);
// The block count written into the memo header for a file of `size` bytes.
std::uint32_t MemoBlockCount(std::uint64_t size);

}  // namespace db
