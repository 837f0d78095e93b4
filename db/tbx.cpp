// TbxIndex: construction, the header, open, flush and close, and the keys of
// records; the file layout is described in tbx.h, the parts of the index and
// the files that hold them in tbx_internal.h.
#include "db/tbx.h"

#include <algorithm>
#include <cstring>

#include "db/tbx_internal.h"
#include "platform/files.h"

namespace db {

using namespace tbx;

// --- Construction -----------------------------------------------------------------------

namespace {

// Name in, the expanded index file name out: cut to 79 characters, ".TBX"
// added when there is no extension.
std::string IndexFileName(const std::string& name) {
  std::string n = name.size() > kDbMaxName ? name.substr(0, kDbMaxName) : name;
  std::string expanded = platform::ExpandFileName(n);
  std::string dir, base, ext;
  platform::SplitPath(expanded, &dir, &base, &ext);
  if (ext.empty()) expanded += ".TBX";
  return expanded;
}

std::string Upper(std::string s) {
  for (char& c : s) c = UpperAscii(static_cast<unsigned char>(c));
  return s;
}

}  // namespace

TbxIndex::TbxIndex(std::string expanded_name, DbfFile* data)
    : DbFile(std::move(expanded_name)), data_(data) {
  path_.fill(0);
  path_[1] = 1;
}

// An index destroyed while open is closed first, so that no page written only
// to the cache is lost; a pending engine error is kept.
TbxIndex::~TbxIndex() {
  if (handle_ == nullptr) return;
  DbErrorSetAside aside;
  Close();
}

// Name, key field name and data file in; a closed, empty index out (see tbx.h).
// The file: the header, 960 zero bytes, and an empty root page.
std::unique_ptr<TbxIndex> CreateTbx(const std::string& name, const std::string& key_field,
                                    DbfFile* data) {
  if (!DbEntryCheck()) return nullptr;
  if (data == nullptr) {
    SetDbError(kDbIndexWithoutData);
    return nullptr;
  }
  std::string expanded;
  if (!TbxIndex::PrepareName(IndexFileName(name), &expanded)) return nullptr;
  std::unique_ptr<TbxIndex> index(new TbxIndex(expanded, data));
  auto& h = index->header_;
  StartHeader(h.data());
  index->ResetHeaderTree();
  std::string field = Upper(key_field.size() > 10 ? key_field.substr(0, 10) : key_field);
  if (!field.empty()) {
    bool found = false;
    for (int n = 1; n <= data->FieldCount() && !found; ++n) {
      db::FieldDescriptor fd = data->FieldDescriptor(n);
      SetHeaderKeyField(h.data(), n, fd);
      found = fd.Name() == field;
    }
    if (!DbEntryCheck()) return nullptr;
    if (!found) {
      SetDbError(kDbFieldNameNotFound);
      return nullptr;
    }
  }
  {
    platform::File f(expanded);
    std::vector<std::uint8_t> zeros(2 * kTbxPageSize - 64, 0);
    f.Rewrite();
    f.Write(h.data(), h.size());
    f.Write(zeros.data(), zeros.size());
    f.Close();
    int status = platform::TakeIoStatus();
    if (status != 0) {
      platform::DeleteFile(expanded);
      platform::TakeIoStatus();
      SetDbIoError(static_cast<std::uint16_t>(status), expanded);
      return nullptr;
    }
  }
  index->path_[0] = 0;
  index->path_[1] = 1;
  index->depth_ = 1;
  index->flags_ = TbxIndex::kEmpty;
  return index;
}

// Name and data file in; the index of an existing file out, closed (see tbx.h).
// Empty is set when the root page holds no entry.
std::unique_ptr<TbxIndex> OpenTbx(const std::string& name, DbfFile* data) {
  if (!DbEntryCheck()) return nullptr;
  if (data == nullptr) {
    SetDbError(kDbIndexWithoutData);
    return nullptr;
  }
  std::string expanded;
  if (!TbxIndex::PrepareName(IndexFileName(name), &expanded)) return nullptr;
  std::unique_ptr<TbxIndex> index(new TbxIndex(expanded, data));
  platform::File f(expanded);
  if (!f.ResetReadOnly()) {
    platform::TakeIoStatus();
    SetDbError(kDbNotIndexFile);
    return nullptr;
  }
  std::uint64_t size = f.Size();
  std::array<std::uint8_t, kTbxPageSize> root{};
  if (platform::IoStatus() == 0 && size >= 2u * kTbxPageSize) {
    f.ReadExact(index->header_.data(), index->header_.size());
    if (platform::IoStatus() == 0 && HasSignature(index->header_.data())) {
      f.Seek(kTbxPageSize);
      f.ReadExact(root.data(), root.size());
    } else {
      size = 0;
    }
  }
  f.Close();
  if (!DbCheckIo(expanded)) return nullptr;
  if (size < 2u * kTbxPageSize) {
    SetDbError(kDbNotIndexFile);
    return nullptr;
  }
  index->path_[0] = 0;
  index->path_[1] = 1;
  index->depth_ = 1;
  index->flags_ = Count(root.data()) == 0 ? TbxIndex::kEmpty : 0;
  return index;
}

// --- Header ------------------------------------------------------------------------------

int TbxIndex::KeyFieldNumber() const { return HeaderKeyField(header_.data()); }
std::uint32_t TbxIndex::LastPage() const { return HeaderLastPage(header_.data()); }
std::uint32_t TbxIndex::FreeListHead() const { return HeaderFreeHead(header_.data()); }

// An empty tree: root 1, no free pages, last page 1.
void TbxIndex::ResetHeaderTree() {
  SetHeaderRoot(header_.data(), 1);
  SetHeaderFreeHead(header_.data(), 0);
  SetHeaderLastPage(header_.data(), 1);
}

// --- Open, flush, close ----------------------------------------------------------------

void TbxIndex::Open() {
  if (!DbEntryCheck()) return;
  DbFile::Open();
  if (!DbEntryCheck() || cache_.Started()) return;
  StartCache();
  flags_ &= ~(kBof | kEof);
}

// Writes the dirty pages back (in ascending page order), then the header,
// then commits the file. Nothing while closed.
void TbxIndex::Flush() {
  if (!DbEntryCheck() || handle_ == nullptr || !cache_.Started()) return;
  if (!cache_.WriteBack()) return;
  handle_->Seek(0);
  handle_->Write(header_.data(), header_.size());
  if (!CheckIo()) return;
  DbFile::Flush();
}

// The cache of normal use, the root read; Empty follows the root's entry count.
void TbxIndex::StartCache() {
  ++shape_;
  if (!cache_.Start()) return;
  if (Count(cache_.Find(1)) == 0)
    flags_ |= kEmpty;
  else
    flags_ &= ~kEmpty;
}

void TbxIndex::DropCache() {
  ++shape_;
  cache_.Clear();
}

// Flush, close the file, free the cache.
void TbxIndex::Close() {
  if (!DbEntryCheck()) return;
  if (handle_ == nullptr) {
    DropCache();
    return;
  }
  Flush();
  DbFile::Close();
  if (handle_ == nullptr) DropCache();
}

// Close; the name is released once the file is closed.
void TbxIndex::Done() {
  Close();
  if (handle_ == nullptr) name_.clear();
}

// --- Keys of records -----------------------------------------------------------------

std::string TbxIndex::KeyOf(std::int32_t record) {
  if (!DbEntryCheck()) return "";
  std::string text = data_->FieldOfRecord(record, KeyFieldNumber());
  if (PeekDbError() != 0) return "";
  return KeyOfText(HeaderKeyType(header_.data()), text);
}

std::string TbxIndex::KeyOfBuffer() {
  if (!DbEntryCheck()) return "";
  std::string text = KeyFieldNumber() == 0 ? std::string(1, data_->IsDeleted() ? '*' : ' ')
                                           : data_->GetField(KeyFieldNumber());
  if (PeekDbError() != 0) return "";
  return KeyOfText(HeaderKeyType(header_.data()), text);
}

// The key field's descriptor from the data file (empty for the deletion-flag key).
db::FieldDescriptor TbxIndex::KeyField() {
  if (!DbEntryCheck() || KeyFieldNumber() == 0) return db::FieldDescriptor();
  return data_->FieldDescriptor(KeyFieldNumber());
}

void TbxIndex::RebuildProgress(std::int32_t keys_inserted) {
  if (rebuild_observer_) rebuild_observer_(keys_inserted);
}

std::int32_t TbxIndex::RecNo() { return Empty() ? 0 : path_[0]; }
bool TbxIndex::Bof() { return Empty() || (flags_ & kBof) != 0; }
bool TbxIndex::Eof() { return Empty() || (flags_ & kEof) != 0; }

// Sets BOF and EOF as given.
void TbxIndex::SetBoundaryFlags(bool bof, bool eof) {
  flags_ =
      static_cast<std::uint8_t>((flags_ & ~(kBof | kEof)) | (bof ? kBof : 0) | (eof ? kEof : 0));
}

// The entry check and an open index: false (with 103 recorded) when not.
bool TbxIndex::ReadyToUse() {
  if (!DbEntryCheck()) return false;
  if (handle_ == nullptr || !cache_.Started()) {
    SetDbError(kDbFileNotOpen);
    return false;
  }
  return true;
}

// ReadyToUse, and an index with keys: false (with 354 recorded) when empty.
bool TbxIndex::ReadyToMove() {
  if (!ReadyToUse()) return false;
  if (Empty()) {
    SetDbError(kDbIndexEmpty);
    return false;
  }
  return true;
}

}  // namespace db
