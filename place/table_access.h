// The table of one database screen: a data file with its two indexes, opened
// the way both screens open theirs, and the few table operations they use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class DbTable;
class TbxIndex;
}  // namespace db

namespace place {

// One index of a screen's table: its file name without extension and its key field.
struct IndexFile {
  std::string File;
  std::string KeyField;
};

// A screen's table object, or none. Purpose: one place for how the screens
// build, use and destroy their table; every operation does nothing without a
// table (and, like every engine operation, while an engine error is pending).
class TableHandle {
 public:
  TableHandle();
  ~TableHandle();
  TableHandle(const TableHandle&) = delete;
  TableHandle& operator=(const TableHandle&) = delete;
  TableHandle(TableHandle&& other) noexcept;
  // Closes this handle's table, then takes the other's (the other has none after).
  TableHandle& operator=(TableHandle&& other) noexcept;

  explicit operator bool() const { return table_ != nullptr; }

  // Opens the data file `name` and makes a table of it. When every index file
  // can be opened: opens each and adds it in the order given, then opens the
  // table; otherwise opens the table first and creates each index over its key
  // field (each is built from the data when it is added). The index added last
  // is the master. Index files that are there but cannot be opened, or fail
  // the index check against the data file, are deleted and created afresh.
  // Before all that, records that an add left blank at the end of the table
  // (appended, never saved: blank in every field but memo fields) are removed.
  void OpenWithIndexes(const std::string& name, const std::vector<IndexFile>& indexes);
  // Closes the table and destroys it (Done); afterwards there is no table.
  void Close();

  std::int32_t RecordCount();
  std::int32_t RecNo();
  void GoTop();
  void GoBottom();
  void Skip(std::int32_t n);
  void GoTo(std::int32_t record);
  void NextIndex();
  std::string MasterIndexName();
  std::string MasterKeyFieldName();
  void BlankBuffer();
  void SeekBuffer();
  void AppendBlank();
  void Replace();
  // The cursor keys the database screens share (second codes of extended keys):
  // Up/Down one record, PgUp/PgDn ten, Ctrl+PgUp the last, Ctrl+PgDn the first
  // record of the master order. Moves only when the table has records. Returns
  // false when the key is none of these.
  bool MoveByKey(std::uint8_t extended_code);
  // Field text by name ("" without a table).
  std::string Get(const std::string& field);
  // True when the table has a field of that name (upper case, as stored).
  bool HasField(const std::string& field);
  void Put(const std::string& field, const std::string& text);

  db::DbTable* Table() { return table_.get(); }

 private:
  // The index objects just opened over the table's data file (none for a file
  // refused): false when one was refused or fails the index check against the
  // data; true otherwise, also when the data file itself cannot be opened (that
  // error stays pending for the caller). Writes nothing.
  bool IndexesSound(std::vector<std::unique_ptr<db::TbxIndex>>& opened);
  std::unique_ptr<db::DbTable> table_;
};

}  // namespace place
