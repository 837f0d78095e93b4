// DbTable and the natural order; see table.h. Packing, reindexing and zapping
// are in pack.cpp.
#include "db/table.h"

#include <algorithm>

#include "db/memo.h"
#include "platform/files.h"

namespace db {

// --- Natural order ---------------------------------------------------------------

void NaturalOrder::Rebuild() {
  if (!DbEntryCheck()) return;
  if (!data_->IsOpen()) SetDbIoError(kDbFileNotOpen, data_->Name());
}

// The natural order has no file: seeks, Insert, DeleteCurrent and Zap give 103.
void NaturalOrder::SeekFirst(const std::string&) {
  if (DbEntryCheck()) SetDbError(kDbFileNotOpen);
}
void NaturalOrder::SeekLast(const std::string&) {
  if (DbEntryCheck()) SetDbError(kDbFileNotOpen);
}
void NaturalOrder::Insert(std::int32_t, const std::string&) {
  if (DbEntryCheck()) SetDbError(kDbFileNotOpen);
}
void NaturalOrder::DeleteCurrent() {
  if (DbEntryCheck()) SetDbError(kDbFileNotOpen);
}
void NaturalOrder::Zap() {
  if (DbEntryCheck()) SetDbError(kDbFileNotOpen);
}

// Record 1, or none in an empty file.
void NaturalOrder::GoTop() {
  if (!DbEntryCheck()) return;
  current_ = data_->RecordCount() > 0 ? 1 : 0;
  bof_ = eof_ = false;
}

// The last record.
void NaturalOrder::GoBottom() {
  if (!DbEntryCheck()) return;
  current_ = data_->RecordCount();
  bof_ = eof_ = false;
}

// Record + 1; EOF at the last record or in an empty file; 312 with no current record.
void NaturalOrder::Next() {
  if (!DbEntryCheck()) return;
  bof_ = eof_ = false;
  std::int32_t count = data_->RecordCount();
  if (count == 0) {
    eof_ = true;
  } else if (current_ == 0) {
    SetDbError(kDbNoRecords);
  } else if (current_ >= count) {
    eof_ = true;
  } else {
    ++current_;
  }
}

// Record - 1; BOF at record 1 or in an empty file; 312 with no current record.
void NaturalOrder::Prev() {
  if (!DbEntryCheck()) return;
  bof_ = eof_ = false;
  std::int32_t count = data_->RecordCount();
  if (count == 0) {
    bof_ = true;
  } else if (current_ == 0) {
    SetDbError(kDbNoRecords);
  } else if (current_ <= 1) {
    bof_ = true;
  } else {
    --current_;
  }
}

std::int32_t NaturalOrder::RecNo() { return data_->RecordCount() == 0 ? 0 : current_; }
bool NaturalOrder::Bof() { return data_->RecordCount() == 0 || bof_; }
bool NaturalOrder::Eof() { return data_->RecordCount() == 0 || eof_; }

// --- Construction -----------------------------------------------------------------------

DbTable::DbTable(std::unique_ptr<DbfFile> data) : data_(std::move(data)), natural_(data_.get()) {}

// A table destroyed while open is closed first (memo header, data file,
// indexes), so that nothing written is lost; a pending engine error is kept.
DbTable::~DbTable() {
  if (!data_ || !data_->IsOpen()) return;
  DbErrorSetAside aside;
  Close();
}

std::unique_ptr<DbTable> InitTable(std::unique_ptr<DbfFile> data) {
  if (!DbEntryCheck() || data == nullptr) return nullptr;
  return std::unique_ptr<DbTable>(new DbTable(std::move(data)));
}

// The number of listed indexes, 0..12.
int DbTable::IndexCount() const {
  int n = 0;
  while (n < kDbMaxIndexes && indexes_[static_cast<std::size_t>(n)]) ++n;
  return n;
}

// Index 1, or the natural order without indexes.
RecordOrder& DbTable::Master() {
  if (indexes_[0]) return *indexes_[0];
  return natural_;
}

// Positions an index on record r among the records with the given key: the
// first key >= it, then Next until r is current. Reaching the end without
// finding r (an index out of step with its data) gives 356.
bool DbTable::PositionOn(RecordOrder& index, std::int32_t record, const std::string& key) {
  if (!DbEntryCheck()) return false;
  index.SeekFirst(key);
  while (PeekDbError() == 0 && index.RecNo() != record) {
    index.Next();
    if (PeekDbError() == 0 && index.Eof()) SetDbError(kDbRecordNotInIndex);
  }
  return PeekDbError() == 0;
}

// --- Forwarded to the data file -----------------------------------------------------------

void DbTable::CreateFile() { data_->CreateFile(); }
db::FieldDescriptor DbTable::FieldDescriptor(int n) { return data_->FieldDescriptor(n); }
int DbTable::RecordLength() { return data_->RecordLength(); }
int DbTable::FieldCount() { return data_->FieldCount(); }
DbfDate DbTable::FileDate() { return data_->FileDate(); }
int DbTable::HeaderLength() { return data_->HeaderLength(); }
std::int32_t DbTable::RecordCount() { return data_->RecordCount(); }
std::int32_t DbTable::RecNo() { return data_->RecNo(); }
void DbTable::BlankBuffer() { data_->BlankBuffer(); }
bool DbTable::IsDeletedRecord() { return data_->IsDeleted(); }
void DbTable::Delete() { data_->Delete(); }
void DbTable::Recall() { data_->Recall(); }
bool DbTable::IsDeleted() { return data_->IsDeleted(); }
bool DbTable::IsModified() { return data_->IsModified(); }
std::string DbTable::TableName() { return data_->Name(); }

// --- Index list ----------------------------------------------------------------------------

void DbTable::AddIndex(std::unique_ptr<TbxIndex> index) {
  if (PeekDbError() == kDbNotIndexFile) {
    TakeDbError();
    SetDbError(kDbForeignIndex);
    return;
  }
  if (!DbEntryCheck()) return;
  if (index == nullptr || index->DataFile() != data_.get()) {
    SetDbError(kDbForeignIndex);
    return;
  }
  int n = IndexCount();
  if (n >= kDbMaxIndexes) {
    SetDbError(kDbTooManyIndexes);
    return;
  }
  std::move_backward(indexes_.begin(), indexes_.begin() + n, indexes_.begin() + n + 1);
  indexes_[0] = std::move(index);
  if (data_->IsOpen()) {
    indexes_[0]->Open();
    indexes_[0]->Rebuild();
    std::int32_t r = data_->RecNo();
    if (r >= 1 && r <= data_->RecordCount()) PositionOn(*indexes_[0], r);
  }
  if (PeekDbError() != 0) {
    std::unique_ptr<TbxIndex> dropped = std::move(indexes_[0]);
    std::move(indexes_.begin() + 1, indexes_.begin() + n + 1, indexes_.begin());
    indexes_[static_cast<std::size_t>(n)].reset();
    DbErrorSetAside aside;
    dropped->Close();
    return;
  }
  found_ = false;
}

// Rotates the index list (the master moves to the end) and positions the new
// master on the current record; undone on failure. Needs two indexes.
void DbTable::NextIndex() {
  if (!DbEntryCheck()) return;
  int n = IndexCount();
  if (n < 2) return;
  std::rotate(indexes_.begin(), indexes_.begin() + 1, indexes_.begin() + n);
  std::int32_t r = data_->RecNo();
  if (data_->IsOpen() && r >= 1 && r <= data_->RecordCount()) PositionOn(*indexes_[0], r);
  if (PeekDbError() != 0) {
    std::rotate(indexes_.begin(), indexes_.begin() + n - 1, indexes_.begin() + n);
    return;
  }
  found_ = false;
}

// Closes the master index, removes it from the list and deletes its file. The
// next index, or the natural order, takes the current record. On failure the
// list is restored and the index reopened (when the data file is open). 403
// without an index.
void DbTable::DropMasterIndex() {
  if (!DbEntryCheck()) return;
  int n = IndexCount();
  if (n == 0) {
    SetDbError(kDbNoIndex);
    return;
  }
  std::unique_ptr<TbxIndex> dropped = std::move(indexes_[0]);
  dropped->Close();
  std::move(indexes_.begin() + 1, indexes_.begin() + n, indexes_.begin());
  indexes_[static_cast<std::size_t>(n - 1)].reset();
  std::int32_t r = data_->RecNo();
  if (PeekDbError() == 0) {
    if (n == 1)
      natural_.SetRecord(r);
    else if (data_->IsOpen() && r >= 1 && r <= data_->RecordCount())
      PositionOn(*indexes_[0], r);
  }
  if (PeekDbError() == 0) {
    platform::DeleteFile(dropped->Name());
    DbCheckIo(dropped->Name());
    return;
  }
  std::move_backward(indexes_.begin(), indexes_.begin() + n - 1, indexes_.begin() + n);
  indexes_[0] = std::move(dropped);
  if (data_->IsOpen()) {
    DbErrorSetAside aside;
    indexes_[0]->Open();
  }
}

std::string DbTable::MasterIndexName() { return indexes_[0] ? indexes_[0]->Name() : ""; }

// The master index's key field; 403 without an index.
db::FieldDescriptor DbTable::MasterKeyField() {
  if (!DbEntryCheck()) return db::FieldDescriptor();
  if (!indexes_[0]) {
    SetDbError(kDbNoIndex);
    return db::FieldDescriptor();
  }
  return indexes_[0]->KeyField();
}

// --- Open and close ----------------------------------------------------------------------------

// Opens the data file, the memo file (emptying the exchange file) and the
// listed indexes; on failure closes again what it opened, keeping the error.
void DbTable::Open() {
  if (data_->IsOpen() || !DbEntryCheck()) return;
  data_->Open();
  if (PeekDbError() == 0 && data_->HasMemo()) {
    if (!memo_) memo_ = DbFile::InitFile(MemoFileNameFor(data_->Name()));
    if (memo_) {
      memo_->Open();
      if (PeekDbError() == 0) EmptyMemoExchangeFile();
    }
  }
  int opened = 0;
  for (int i = 0; i < IndexCount() && PeekDbError() == 0; ++i) {
    indexes_[static_cast<std::size_t>(i)]->Open();
    if (PeekDbError() == 0) opened = i + 1;
  }
  natural_.SetRecord(0);
  if (PeekDbError() == 0) return;
  DbErrorSetAside aside;
  data_->Close();
  if (data_->HasMemo() && memo_) memo_->Close();
  for (int i = opened - 1; i >= 0; --i) indexes_[static_cast<std::size_t>(i)]->Close();
}

// Commits the data file, the memo file (with its header) and every index.
void DbTable::Flush() {
  if (!data_->IsOpen() || !DbEntryCheck()) return;
  data_->Flush();
  if (data_->HasMemo() && memo_ && memo_->IsOpen()) {
    WriteMemoHeader(*memo_);
    memo_->Flush();
  }
  for (int i = 0; i < IndexCount(); ++i) indexes_[static_cast<std::size_t>(i)]->Flush();
}

// Closes the memo file (writing its header), the data file and every index.
void DbTable::Close() {
  if (!data_->IsOpen() || !DbEntryCheck()) return;
  if (data_->HasMemo() && memo_ && memo_->IsOpen()) {
    WriteMemoHeader(*memo_);
    memo_->Close();
  }
  data_->Close();
  for (int i = 0; i < IndexCount(); ++i) indexes_[static_cast<std::size_t>(i)]->Close();
}

void DbTable::Done() {
  bool was_open = data_->IsOpen();
  Close();
  if (PeekDbError() == 0) {
    if (memo_) memo_->Done();
    for (int i = 0; i < IndexCount(); ++i) indexes_[static_cast<std::size_t>(i)]->Done();
    data_->Done();
    return;
  }
  if (was_open) {
    DbErrorSetAside aside;
    Open();
  }
}

// --- Records ---------------------------------------------------------------------------------

// Appends a blank record; every index gets the key of its blank field, and the
// master is positioned on the new record.
void DbTable::AppendBlank() {
  if (!DbEntryCheck()) return;
  data_->AppendBlank();
  data_->Flush();
  if (PeekDbError() != 0) return;
  std::int32_t r = data_->RecNo();
  natural_.SetRecord(r);
  for (int i = 0; i < IndexCount() && PeekDbError() == 0; ++i) {
    TbxIndex& index = *indexes_[static_cast<std::size_t>(i)];
    std::string key = index.KeyOf(r);
    index.Insert(r, key);
    if (i == 0) PositionOn(index, r, key);
  }
}

// Writes a modified record and moves it in every index whose key changed.
// An index is positioned on the record by its old key while the file still
// holds the old record: a seek compares stored keys of 23 characters through
// the records' full keys, and the record's own entry must then give the key
// it was filed under. Its entry is taken out before the write and the new key
// inserted after it.
void DbTable::Replace() {
  if (!DbEntryCheck() || !data_->IsModified()) return;
  std::int32_t r = data_->RecNo();
  if (r < 1 || r > data_->RecordCount()) {
    data_->WriteRecord();  // refuses the pending new record
    return;
  }
  int n = IndexCount();
  std::array<std::string, kDbMaxIndexes> old_keys, new_keys;
  std::array<bool, kDbMaxIndexes> changed{};
  for (int i = 0; i < n; ++i) {
    TbxIndex& index = *indexes_[static_cast<std::size_t>(i)];
    old_keys[static_cast<std::size_t>(i)] = index.KeyOf(r);
    new_keys[static_cast<std::size_t>(i)] = index.KeyOfBuffer();
    changed[static_cast<std::size_t>(i)] =
        new_keys[static_cast<std::size_t>(i)] != old_keys[static_cast<std::size_t>(i)];
  }
  for (int i = n - 1; i >= 0 && PeekDbError() == 0; --i) {
    if (!changed[static_cast<std::size_t>(i)]) continue;
    TbxIndex& index = *indexes_[static_cast<std::size_t>(i)];
    if (PositionOn(index, r, old_keys[static_cast<std::size_t>(i)])) index.DeleteCurrent();
  }
  if (PeekDbError() != 0) return;
  data_->WriteRecord();
  data_->Flush();
  for (int i = n - 1; i >= 0 && PeekDbError() == 0; --i) {
    if (!changed[static_cast<std::size_t>(i)]) continue;
    TbxIndex& index = *indexes_[static_cast<std::size_t>(i)];
    std::string key = index.KeyOf(r);
    index.Insert(r, key);
    if (i == 0) PositionOn(index, r, key);
  }
}

// --- Moving --------------------------------------------------------------------------------------

void DbTable::GoTo(std::int32_t record) {
  if (!DbEntryCheck()) return;
  std::int32_t before = data_->RecNo();
  data_->GoTo(record);
  if (PeekDbError() != 0) return;
  if (indexes_[0] && indexes_[0]->RecNo() != record && !PositionOn(*indexes_[0], record)) {
    DbErrorSetAside aside;
    if (before >= 1 && before <= data_->RecordCount()) data_->GoTo(before);
    return;
  }
  found_ = false;
  natural_.SetRecord(record);
}

// The first record of the master order (past deleted ones when skipping them).
void DbTable::GoTop() {
  if (!DbEntryCheck()) return;
  Master().GoTop();
  data_->GoTo(Master().RecNo());
  if (skip_deleted_ && PeekDbError() == 0 && data_->IsDeleted()) Skip(1);
  found_ = false;
}

// The last record of the master order (before deleted ones when skipping them).
void DbTable::GoBottom() {
  if (!DbEntryCheck()) return;
  Master().GoBottom();
  data_->GoTo(Master().RecNo());
  if (skip_deleted_ && PeekDbError() == 0 && data_->IsDeleted()) Skip(-1);
  found_ = false;
}

// Moves n records in the master order (back when n < 0). Running out sets BOF
// or EOF and leaves the cursor on the first or last record reached; with skip
// deleted on, deleted records are passed over and not counted.
void DbTable::Skip(std::int32_t n) {
  if (!DbEntryCheck()) return;
  RecordOrder& master = Master();
  std::int32_t last = data_->RecNo();
  bool stopped_at_bof = false;
  while (n < 0 && PeekDbError() == 0 && !master.Bof()) {
    master.Prev();
    if (PeekDbError() != 0) break;
    if (master.Bof()) {
      stopped_at_bof = true;
      break;
    }
    if (skip_deleted_) {
      data_->GoTo(master.RecNo());
      if (PeekDbError() == 0 && data_->IsDeleted()) continue;
    }
    last = master.RecNo();
    ++n;
  }
  while (n > 0 && PeekDbError() == 0 && !master.Eof()) {
    master.Next();
    if (PeekDbError() != 0 || master.Eof()) break;
    if (skip_deleted_) {
      data_->GoTo(master.RecNo());
      if (PeekDbError() == 0 && data_->IsDeleted()) continue;
    }
    last = master.RecNo();
    --n;
  }
  if (PeekDbError() != 0) return;
  if (n != 0) {
    if (n < 0) stopped_at_bof = true;
    GoTo(last);
    master.SetBoundaryFlags(n<0, n> 0);
  } else {
    data_->GoTo(last);
  }
  if (PeekDbError() != 0) return;
  if (skip_deleted_ && data_->IsDeleted()) SkipPastDeleted(stopped_at_bof);
  found_ = false;
}

// From a deleted record: forward with Next to a live record or EOF (after
// stopping at BOF), else back with Prev to a live record or BOF.
void DbTable::SkipPastDeleted(bool forward) {
  RecordOrder& master = Master();
  while (PeekDbError() == 0 && data_->IsDeleted()) {
    if (forward) {
      master.Next();
      if (PeekDbError() != 0 || master.Eof()) break;
    } else {
      master.Prev();
      if (PeekDbError() != 0 || master.Bof()) break;
    }
    data_->GoTo(master.RecNo());
  }
}

// Inverts skip deleted and returns the new value.
bool DbTable::ToggleSkipDeleted() {
  skip_deleted_ = !skip_deleted_;
  return skip_deleted_;
}

// Whether the last seek found exactly its key; 403 without an index.
bool DbTable::Found() {
  if (!DbEntryCheck()) return false;
  if (!indexes_[0]) {
    SetDbError(kDbNoIndex);
    return false;
  }
  return found_;
}

bool DbTable::Bof() { return Master().Bof(); }
bool DbTable::Eof() { return Master().Eof(); }

// --- Seeking ------------------------------------------------------------------------------

// Query by example: the key of the current record (or of the blank buffer
// filled with the search value) is sought in the master index; found tells
// whether the record reached has exactly that key.
void DbTable::SeekBuffer() { SeekBufferKey(false); }

// As SeekBuffer, on the last key <= the key; below every key it lands on the first record.
void DbTable::SeekBufferLast() { SeekBufferKey(true); }

// The search of SeekBuffer (last: false) and SeekBufferLast (last: true); a deleted
// record reached is skipped away from the key, towards the end for the first and
// towards the start for the last.
void DbTable::SeekBufferKey(bool last) {
  if (!DbEntryCheck()) return;
  if (!indexes_[0]) {
    SetDbError(kDbNoIndex);
    return;
  }
  TbxIndex& index = *indexes_[0];
  std::string key = index.KeyOf(data_->RecNo());
  if (last) {
    index.SeekLast(key);
  } else {
    index.SeekFirst(key);
  }
  data_->GoTo(index.RecNo());
  if (skip_deleted_ && PeekDbError() == 0 && data_->IsDeleted()) Skip(last ? -1 : 1);
  if (PeekDbError() != 0) return;
  found_ = index.KeyOf(data_->RecNo()) == key && PeekDbError() == 0;
}

// --- Fields -------------------------------------------------------------------------------------

std::string DbTable::GetFieldByIndex(int n) { return GetMemoField(*data_, memo_.get(), n); }

void DbTable::PutFieldByIndex(int n, const std::string& text) {
  PutMemoField(*data_, memo_.get(), n, text);
}

namespace {

// The field number of a name (cut to 10, upper-cased); 0 with 402 when none has it.
int FieldNumberOf(DbTable& table, const std::string& name) {
  std::string wanted = name.size() > 10 ? name.substr(0, 10) : name;
  for (char& c : wanted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (int n = 1; n <= table.FieldCount(); ++n)
    if (table.FieldDescriptor(n).Name() == wanted) return n;
  SetDbError(kDbFieldNameNotFound);
  return 0;
}

}  // namespace

std::string GetFieldByName(DbTable& table, const std::string& name) {
  if (!DbEntryCheck()) return "";
  int n = FieldNumberOf(table, name);
  return table.GetFieldByIndex(n);
}

// Stores a field text by name (memo fields from the exchange file); 402 for an unknown name.
void PutFieldByName(DbTable& table, const std::string& name, const std::string& text) {
  if (!DbEntryCheck()) return;
  int n = FieldNumberOf(table, name);
  table.PutFieldByIndex(n, text);
}

}  // namespace db
