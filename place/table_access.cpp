// The table of one database screen (see table_access.h).
#include "place/table_access.h"

#include "db/dbf.h"
#include "db/errors.h"
#include "db/table.h"
#include "db/tbx.h"

namespace place {

TableHandle::TableHandle() = default;
TableHandle::~TableHandle() { Close(); }

// The opening of both screens: data file, table, then the indexes, opened when
// all their files can be opened, else created over their key fields.
void TableHandle::OpenWithIndexes(const std::string& name, const std::vector<IndexFile>& indexes) {
  Close();
  table_ = db::InitTable(db::DbfFile::OpenDbf(name));
  if (!table_) return;
  db::DbfFile* data = &table_->DataFile();
  bool all_there = true;
  for (const IndexFile& index : indexes) {
    if (db::FileOpenStatus(index.file + ".TBX") != 0) all_there = false;
  }
  if (all_there) {
    for (const IndexFile& index : indexes) table_->AddIndex(db::OpenTbx(index.file, data));
    table_->Open();
  } else {
    table_->Open();
    for (const IndexFile& index : indexes) table_->AddIndex(db::CreateTbx(index.file, index.key_field, data));
  }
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
std::string TableHandle::MasterKeyFieldName() { return table_ ? table_->MasterKeyField().Name() : ""; }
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
void TableHandle::Put(const std::string& field, const std::string& text) {
  if (table_) db::PutFieldByName(*table_, field, text);
}

}  // namespace place
