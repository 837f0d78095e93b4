// The table of one database screen (see table_access.h).
#include "place/table_access.h"

#include "db/check.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/table.h"
#include "db/tbx.h"
#include "platform/files.h"
#include "platform/keyboard.h"

namespace place {

namespace {

// Whether the current record of the open data file is live and blank in every
// field but its memo fields.
bool BlankRecord(db::DbfFile& data) {
  if (data.IsDeleted()) return false;
  for (int n = 1; n <= data.FieldCount() && db::PeekDbError() == 0; ++n) {
    if (data.FieldDescriptor(n).Type == 'M') continue;
    if (data.GetField(n).find_first_not_of(' ') != std::string::npos) return false;
  }
  return db::PeekDbError() == 0;
}

// An add appends a blank record and fills it only when its form is saved, so
// a run that ends in between leaves a blank record at the end of the table
// that the screen would show as an empty entry. Every record the forms write
// has a non-blank field (the diary's date keeps its "/" even when cleared, a
// place's city is required and its longitude has a sign), so a trailing
// record blank but for its memo fields was never saved: such records are
// removed (memo fields may already hold their blocks: these stay unused in
// the memo file). Records before a non-blank one are never touched. The
// index entries of a removed record no longer match the data file, so the
// index check of the open builds those indexes afresh. A failure stays
// pending.
void RemoveInterruptedAdds(db::DbfFile& data) {
  data.Open();
  if (db::PeekDbError() != 0) return;
  std::int32_t keep = data.RecordCount();
  while (keep > 0) {
    data.GoTo(keep);
    if (!BlankRecord(data)) break;
    --keep;
  }
  if (db::PeekDbError() == 0 && keep < data.RecordCount()) data.TruncateRecords(keep);
  db::DbErrorSetAside aside;
  data.Close();
}

}  // namespace

TableHandle::TableHandle() = default;
TableHandle::~TableHandle() { Close(); }
TableHandle::TableHandle(TableHandle&& other) noexcept = default;
TableHandle& TableHandle::operator=(TableHandle&& other) noexcept {
  if (this != &other) {
    Close();
    table_ = std::move(other.table_);
  }
  return *this;
}

// The opening of both screens: data file, table, then the indexes, opened when
// all their files can be opened, else created over their key fields.
void TableHandle::OpenWithIndexes(const std::string& name, const std::vector<IndexFile>& indexes) {
  Close();
  table_ = db::InitTable(db::DbfFile::OpenDbf(name));
  if (!table_) return;
  db::DbfFile* data = &table_->DataFile();
  RemoveInterruptedAdds(*data);
  if (db::PeekDbError() != 0) return;
  bool all_there = true;
  for (const IndexFile& index : indexes) {
    if (db::FileOpenStatus(index.File + ".TBX") != 0) all_there = false;
  }
  if (all_there) {
    std::vector<std::unique_ptr<db::TbxIndex>> opened;
    for (const IndexFile& index : indexes) opened.push_back(db::OpenTbx(index.File, data));
    if (IndexesSound(opened)) {
      for (auto& index : opened) table_->AddIndex(std::move(index));
      table_->Open();
      return;
    }
    // Index files that do not open or are out of step with the data (a run
    // that ended in the middle of a save leaves them so) are built afresh.
    opened.clear();
    db::TakeDbError();
    db::TakeDbErrorFile();
    for (const IndexFile& index : indexes) {
      platform::DeleteFile(index.File + ".TBX");
      platform::TakeIoStatus();
    }
  }
  table_->Open();
  for (const IndexFile& index : indexes)
    table_->AddIndex(db::CreateTbx(index.File, index.KeyField, data));
}

bool TableHandle::IndexesSound(std::vector<std::unique_ptr<db::TbxIndex>>& opened) {
  if (db::PeekDbError() != 0) return false;
  for (const auto& index : opened) {
    if (!index) return false;
  }
  db::DbfFile& data = table_->DataFile();
  data.Open();
  if (db::PeekDbError() != 0) return true;
  bool sound = true;
  for (const auto& index : opened) {
    if (sound && !db::CheckTbx(*index).empty()) sound = false;
  }
  data.Close();
  return sound;
}

// Done, then the table object is destroyed.
void TableHandle::Close() {
  if (!table_) return;
  table_->Done();
  table_.reset();
}

std::int32_t TableHandle::RecordCount() { return table_ ? table_->RecordCount() : 0; }
std::int32_t TableHandle::RecNo() { return table_ ? table_->RecNo() : 0; }
// The moves and record operations pass to the table when there is one.
void TableHandle::GoTop() {
  if (table_) table_->GoTop();
}
void TableHandle::GoBottom() {
  if (table_) table_->GoBottom();
}
void TableHandle::Skip(std::int32_t n) {
  if (table_) table_->Skip(n);
}
void TableHandle::GoTo(std::int32_t record) {
  if (table_) table_->GoTo(record);
}
void TableHandle::NextIndex() {
  if (table_) table_->NextIndex();
}
std::string TableHandle::MasterIndexName() { return table_ ? table_->MasterIndexName() : ""; }
std::string TableHandle::MasterKeyFieldName() {
  return table_ ? table_->MasterKeyField().Name() : "";
}
void TableHandle::BlankBuffer() {
  if (table_) table_->BlankBuffer();
}
void TableHandle::SeekBuffer() {
  if (table_) table_->SeekBuffer();
}
void TableHandle::AppendBlank() {
  if (table_) table_->AppendBlank();
}
void TableHandle::Replace() {
  if (table_) table_->Replace();
}
// Field text by name; "" without a table.
std::string TableHandle::Get(const std::string& field) {
  return table_ ? db::GetFieldByName(*table_, field) : "";
}
bool TableHandle::HasField(const std::string& field) {
  if (!table_) return false;
  for (int n = 1; n <= table_->FieldCount(); ++n) {
    if (table_->FieldDescriptor(n).Name() == field) return true;
  }
  return false;
}
void TableHandle::Put(const std::string& field, const std::string& text) {
  if (table_) db::PutFieldByName(*table_, field, text);
}

bool TableHandle::MoveByKey(std::uint8_t extended_code) {
  namespace k = platform::keys;
  switch (extended_code) {
    case k::kUp:
    case k::kDown:
    case k::kPgUp:
    case k::kPgDn:
    case k::kCtrlPgUp:
    case k::kCtrlPgDn: break;
    default: return false;
  }
  if (!*this || RecordCount() <= 0) return true;
  switch (extended_code) {
    case k::kUp: Skip(1); break;
    case k::kDown: Skip(-1); break;
    case k::kPgUp: Skip(10); break;
    case k::kPgDn: Skip(-10); break;
    case k::kCtrlPgUp: GoBottom(); break;
    case k::kCtrlPgDn: GoTop(); break;
    default: break;
  }
  return true;
}

}  // namespace place
