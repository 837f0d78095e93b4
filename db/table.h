// DbTable: one record cursor over a data file, its memo file and up to 12
// indexes. The first index of the list, the master, sets the order of GoTop,
// GoBottom, Skip and the seeks; without indexes the natural (record-number)
// order serves. Appending and replacing records keeps every index up to date.
//
// Every operation that can fail begins with the engine's entry check and does
// nothing while an engine error is pending (db/errors.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "db/db_file.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/record_order.h"
#include "db/tbx.h"

namespace db {

inline constexpr int kDbMaxIndexes = 12;

// The order of record numbers over a data file (not owned), with a current
// record and BOF / EOF flags. It has no file of its own: seeks, Insert,
// DeleteCurrent and Zap report 103.
class NaturalOrder : public RecordOrder {
 public:
  explicit NaturalOrder(DbfFile* data) : data_(data) {}

  void Open() override {}
  void Flush() override {}
  void Close() override {}
  void Done() override {}
  std::string KeyOf(std::int32_t /*record*/) override { return ""; }
  db::FieldDescriptor KeyField() override { return db::FieldDescriptor(); }
  void Rebuild() override;
  void SeekFirst(const std::string& key) override;
  void SeekLast(const std::string& key) override;
  void GoTop() override;
  void GoBottom() override;
  void Prev() override;
  void Next() override;
  std::int32_t RecNo() override;
  void Insert(std::int32_t record, const std::string& key) override;
  void DeleteCurrent() override;
  void Zap() override;
  bool Bof() override;
  bool Eof() override;
  void SetBoundaryFlags(bool bof, bool eof) override {
    bof_ = bof;
    eof_ = eof;
  }

  // The table keeps the natural order on the data file's record.
  void SetRecord(std::int32_t record) {
    current_ = record;
    bof_ = eof_ = false;
  }
  void SetDataFile(DbfFile* data) { data_ = data; }

 private:
  DbfFile* data_;
  bool bof_ = false, eof_ = false;
  std::int32_t current_ = 0;
};

class DbTable;

// A table over a data file (owned); none when an engine error is pending or no
// data file is given. No indexes, natural order, no memo file, skip deleted off.
std::unique_ptr<DbTable> InitTable(std::unique_ptr<DbfFile> data);

// Field access by name: the name is cut to 10 characters and upper-cased; an
// unknown name gives 402 (and an empty result, nothing stored).
std::string GetFieldByName(DbTable& table, const std::string& name);
void PutFieldByName(DbTable& table, const std::string& name, const std::string& text);

class DbTable {
 public:
  virtual ~DbTable();
  DbTable(const DbTable&) = delete;
  DbTable& operator=(const DbTable&) = delete;

  // The operations in their fixed order.
  virtual void CreateFile();
  // Lists the index as the new master (and opens and rebuilds it when the data
  // file is open). 401 with 12 listed, 404 for an index over another data file
  // or after its file was refused (a pending 352 becomes 404). On failure the
  // list is as before and the index is dropped.
  virtual void AddIndex(std::unique_ptr<TbxIndex> index);
  // Rotates the list: the master moves to the end, the second becomes master.
  virtual void NextIndex();
  // Closes and removes the master index and deletes its file.
  virtual void DropMasterIndex();
  virtual std::string MasterIndexName();
  virtual db::FieldDescriptor MasterKeyField();
  virtual std::string TableName();
  virtual db::FieldDescriptor FieldDescriptor(int n);
  virtual int RecordLength();
  virtual int FieldCount();
  virtual DbfDate FileDate();
  virtual int HeaderLength();
  virtual std::int32_t RecordCount();
  virtual std::int32_t RecNo();
  virtual void Open();
  virtual void Reindex();
  virtual void Flush();
  virtual void AppendBlank();
  virtual void BlankBuffer();
  virtual void GoTo(std::int32_t record);
  virtual bool IsDeletedRecord();  // the same as IsDeleted
  virtual bool ToggleSkipDeleted();
  virtual void SeekBuffer();
  virtual void SeekBufferLast();
  virtual void GoTop();
  virtual void GoBottom();
  virtual void Skip(std::int32_t n);
  virtual bool Found();
  virtual bool Bof();
  virtual bool Eof();
  virtual void Delete();
  virtual void Recall();
  virtual bool IsDeleted();
  virtual std::string GetFieldByIndex(int n);
  virtual void PutFieldByIndex(int n, const std::string& text);
  virtual bool IsModified();
  virtual void Replace();
  virtual void Pack();
  virtual bool PackMemo();
  virtual void Zap();
  virtual void Close();
  // Close; when that succeeded, the files are released (the owner then
  // destroys the table). When it failed, an open table is opened again and
  // the error kept.
  virtual void Done();

  // Read-only views for the screens, the tools and tests.
  DbfFile& DataFile() { return *data_; }
  int IndexCount() const;
  TbxIndex* Index(int i) {
    return i >= 1 && i <= kDbMaxIndexes ? indexes_[static_cast<std::size_t>(i - 1)].get() : nullptr;
  }

 private:
  friend std::unique_ptr<DbTable> InitTable(std::unique_ptr<DbfFile> data);
  explicit DbTable(std::unique_ptr<DbfFile> data);

  RecordOrder& Master();
  bool PositionOn(RecordOrder& index, std::int32_t record, const std::string& key);
  bool PositionOn(RecordOrder& index, std::int32_t record) {
    return PositionOn(index, record, index.KeyOf(record));
  }
  void SkipPastDeleted(bool forward);
  void SeekBufferKey(bool last);

  std::unique_ptr<DbfFile> data_;
  std::array<std::unique_ptr<TbxIndex>, kDbMaxIndexes> indexes_;
  NaturalOrder natural_;
  std::unique_ptr<DbFile> memo_;
  bool found_ = false;
  bool skip_deleted_ = false;
};

}  // namespace db
