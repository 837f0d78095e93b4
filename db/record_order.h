// RecordOrder: an order over the records of one data file, with a current
// position. Two kinds exist: the B-tree index of an index file (TbxIndex) and
// the table's built-in natural (record-number) order.
//
// Every operation that touches a file or the position first makes the engine's
// entry check and does nothing while an engine error is pending (db/errors.h).
#pragma once

#include <cstdint>
#include <string>

#include "db/dbf.h"

namespace db {

// The ordering interface, with its operations in their fixed order.
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;

  virtual void Open() = 0;
  virtual void Flush() = 0;
  virtual void Close() = 0;
  // Close, then release what the object holds; the owner destroys it.
  virtual void Done() = 0;
  // The key of a record (any record number of the data file).
  virtual std::string KeyOf(std::int32_t record) = 0;
  // The descriptor of the key field, taken from the data file.
  virtual db::FieldDescriptor KeyField() = 0;
  // Rebuilds the order from every record of the data file.
  virtual void Rebuild() = 0;
  // Called after each key a rebuild inserts, with the running count.
  virtual void RebuildProgress(std::int32_t /*keys_inserted*/) {}
  // Position on the first key >= key / the last key <= key.
  virtual void SeekFirst(const std::string& key) = 0;
  virtual void SeekLast(const std::string& key) = 0;
  virtual void GoTop() = 0;
  virtual void GoBottom() = 0;
  // Previous / next key; at the start / end BOF / EOF is set and the position kept.
  virtual void Prev() = 0;
  virtual void Next() = 0;
  // The current record number; 0 when there is none.
  virtual std::int32_t RecNo() = 0;
  virtual void Insert(std::int32_t record, const std::string& key) = 0;
  virtual void DeleteCurrent() = 0;
  virtual void Zap() = 0;
  virtual bool Bof() = 0;
  virtual bool Eof() = 0;

  // Not part of the fixed order: sets BOF and EOF, as the table's Skip does
  // when it runs out of records.
  virtual void SetBoundaryFlags(bool bof, bool eof) = 0;
};

}  // namespace db
