// Index benchmark beside SQLite, in one binary: building an index over 100,000
// and over 1,000,000 records (Rebuild / CREATE INDEX), 100,000 look-ups through
// it (SeekBuffer / an indexed SELECT of the first name >= the value) and 10,000
// replaces that change keys (Replace / UPDATE). Each job runs twice: with both
// sides' files in memory (our in-memory file system, SQLite's ":memory:"), and
// with both on disk in a temporary folder (SQLite with synchronous=OFF, as our
// engine commits by closing and reopening a file but never syncs).
// Besides, the diary's opening: a 20,000-entry diary reopened with sound
// indexes (checked against the data file) and reopened with its index files
// gone (built afresh).
// At the end the ratio of our time to SQLite's is printed for each job, with
// the build's time per key at 10^6 over that at 10^5 and the sound reopen's
// time over the rebuilding one's. The temporary folder is removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/db/city_names.h"
#include "db/dbf.h"
#include "db/errors.h"
#include "db/table.h"
#include "db/tbx.h"
#include "place/table_access.h"
#include "platform/files.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kManyRecords = 1000000;
constexpr int kDiaryEntries = 20000;
constexpr int kLookups = 100000;
constexpr int kReplaces = 10000;

using zen_bench::MakeName;

// A temporary folder for the runs on disk, made on first use; main removes it.
std::string DiskFolderPath;
const std::string& DiskFolder() {
  if (DiskFolderPath.empty()) {
    std::string name = (std::filesystem::temp_directory_path() / "zen_bench_tbx_XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    DiskFolderPath = name;
  }
  return DiskFolderPath;
}

struct Ours {
  platform::MemoryFileSystem Memory;
  platform::HostFileSystem Host;
  std::unique_ptr<db::DbTable> Table;
  std::vector<std::string> Names;
  bool OnDisk;

  platform::FileSystem* Files() {
    return OnDisk ? static_cast<platform::FileSystem*>(&Host) : &Memory;
  }
  std::string Path(const std::string& name) const {
    return OnDisk ? DiskFolder() + "/" + name : name;
  }

  Ours(bool disk, int records) : OnDisk(disk) {
    platform::ScopedFileSystem scoped(Files());
    db::InitSortBuffer();
    std::string tag = std::to_string(records);
    auto dbf = db::DbfFile::InitDbf(Path("CITY" + tag));
    dbf->AddField(db::FieldDescriptor::Make("NAME", 'C', 30));
    dbf->CreateFile();
    dbf->Open();
    std::mt19937 rng(1);
    for (int i = 0; i < records; ++i) {
      Names.push_back(MakeName(rng));
      dbf->AppendBlank();
      dbf->PutField(1, Names.back());
      dbf->WriteRecord();
    }
    dbf->Close();
    Table = db::InitTable(std::move(dbf));
    Table->Open();
    Table->AddIndex(db::CreateTbx(Path("INDEX" + tag), "NAME", &Table->DataFile()));
    if (db::TakeDbError() != 0) std::abort();
  }
};

struct Peer {
  sqlite3* Db = nullptr;
  Peer(const std::vector<std::string>& names, bool on_disk) {
    std::string file = DiskFolder() + "/city" + std::to_string(names.size()) + ".sqlite";
    sqlite3_open(on_disk ? file.c_str() : ":memory:", &Db);
    if (on_disk) Exec("PRAGMA synchronous=OFF");
    Exec("CREATE TABLE city(id INTEGER PRIMARY KEY, name TEXT)");
    Exec("BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO city(id, name) VALUES(?1, ?2)", -1, &ins, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
      sqlite3_bind_int(ins, 1, static_cast<int>(i + 1));
      sqlite3_bind_text(ins, 2, names[i].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec("COMMIT");
    Exec("CREATE INDEX city_name ON city(name)");
  }
  ~Peer() { sqlite3_close(Db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
};

// The tables of one size, in memory or on disk, made on first use.
std::map<std::pair<bool, int>, std::unique_ptr<Ours>> OurTables;
std::map<std::pair<bool, int>, std::unique_ptr<Peer>> PeerTables;
Ours& TheOurs(bool disk, int records = kRecords) {
  auto& o = OurTables[{disk, records}];
  if (!o) o = std::make_unique<Ours>(disk, records);
  return *o;
}
Peer& ThePeer(bool disk, int records = kRecords) {
  auto& p = PeerTables[{disk, records}];
  if (!p) p = std::make_unique<Peer>(TheOurs(disk, records).Names, disk);
  return *p;
}

// Arguments: on disk (0/1), number of records.
void BM_Ours_Rebuild(benchmark::State& state) {
  int records = static_cast<int>(state.range(1));
  Ours& o = TheOurs(state.range(0) != 0, records);
  platform::ScopedFileSystem scoped(o.Files());
  for (auto _ : state) {
    o.Table->Index(1)->Rebuild();
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_Sqlite_CreateIndex(benchmark::State& state) {
  int records = static_cast<int>(state.range(1));
  Peer& p = ThePeer(state.range(0) != 0, records);
  for (auto _ : state) {
    state.PauseTiming();
    p.Exec("DROP INDEX IF EXISTS city_name");
    state.ResumeTiming();
    p.Exec("CREATE INDEX city_name ON city(name)");
  }
  state.SetItemsProcessed(state.iterations() * records);
}

// A diary of 20,000 entries as the diary screen opens it: key words and sort
// dates at random, one text line each.
struct Diary {
  platform::MemoryFileSystem Memory;
  platform::HostFileSystem Host;
  bool OnDisk;
  platform::FileSystem* Files() {
    return OnDisk ? static_cast<platform::FileSystem*>(&Host) : &Memory;
  }
  std::string Path(const std::string& name) const {
    return OnDisk ? DiskFolder() + "/" + name : name;
  }
  std::vector<place::IndexFile> Indexes() const {
    return {{Path("MYBKNDX1"), "KEYWORD"}, {Path("MYBKNDX2"), "SORTDATE"}};
  }

  explicit Diary(bool disk) : OnDisk(disk) {
    platform::ScopedFileSystem scoped(Files());
    db::InitSortBuffer();
    auto dbf = db::DbfFile::InitDbf(Path("MYBOOK"));
    for (const char* f : {"DATE:10", "TIME:8", "KEYWORD:15", "TITEL:40"}) {
      std::string field_text = f;
      std::size_t colon = field_text.find(':');
      dbf->AddField(db::FieldDescriptor::Make(field_text.substr(0, colon), 'C',
                                              std::stoi(field_text.substr(colon + 1))));
    }
    for (int i = 1; i <= 10; ++i)
      dbf->AddField(db::FieldDescriptor::Make("Z" + std::to_string(i), 'C', 70));
    dbf->AddField(db::FieldDescriptor::Make("SORTDATE", 'C', 14));
    dbf->CreateFile();
    dbf->Open();
    std::mt19937 rng(4);
    for (int i = 0; i < kDiaryEntries; ++i) {
      char date[16];
      auto next = [&rng](unsigned m) { return static_cast<unsigned>(rng() % m); };
      std::snprintf(date, sizeof date, "%04u%02u%02u%02u%02u%02u", 1990 + next(10), 1 + next(12),
                    1 + next(28), next(24), next(60), next(60));
      dbf->AppendBlank();
      dbf->PutField(3, MakeName(rng).substr(0, 15));
      dbf->PutField(4, "An evening at the telescope");
      dbf->PutField(5, "Seeing good, transparency fair, no moon.");
      dbf->PutField(15, date);
      dbf->WriteRecord();
    }
    dbf->Close();
    place::TableHandle table;
    table.OpenWithIndexes(Path("MYBOOK"), Indexes());
    table.Close();
    if (db::TakeDbError() != 0) std::abort();
  }
};

Diary& TheDiary(bool disk) {
  static std::unique_ptr<Diary> diaries[2];
  auto& d = diaries[disk ? 1 : 0];
  if (!d) d = std::make_unique<Diary>(disk);
  return *d;
}

// Opening the diary and closing it again; with range(1) != 0 the index files
// are removed before each opening, so that it builds them afresh.
void BM_Ours_Reopen(benchmark::State& state) {
  Diary& d = TheDiary(state.range(0) != 0);
  bool rebuild = state.range(1) != 0;
  platform::ScopedFileSystem scoped(d.Files());
  for (auto _ : state) {
    if (rebuild) {
      state.PauseTiming();
      for (const auto& index : d.Indexes()) platform::DeleteFile(index.File + ".TBX");
      platform::TakeIoStatus();
      state.ResumeTiming();
    }
    place::TableHandle table;
    table.OpenWithIndexes(d.Path("MYBOOK"), d.Indexes());
    if (table.RecordCount() != kDiaryEntries || db::PeekDbError() != 0)
      state.SkipWithError("engine error");
    table.Close();
  }
  state.SetItemsProcessed(state.iterations() * kDiaryEntries);
}

void BM_Ours_SeekBuffer(benchmark::State& state) {
  Ours& o = TheOurs(state.range(0) != 0);
  platform::ScopedFileSystem scoped(o.Files());
  std::mt19937 rng(2);
  std::int64_t checksum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      std::string value = o.Names[rng() % o.Names.size()].substr(0, 6);
      o.Table->BlankBuffer();
      db::PutFieldByName(*o.Table, "NAME", value);
      o.Table->SeekBuffer();
      checksum += o.Table->RecNo();
    }
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_Sqlite_Select(benchmark::State& state) {
  Peer& p = ThePeer(state.range(0) != 0);
  const auto& names = TheOurs(state.range(0) != 0).Names;
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(p.Db, "SELECT id FROM city WHERE name >= ?1 ORDER BY name LIMIT 1", -1, &q,
                     nullptr);
  std::mt19937 rng(2);
  std::int64_t checksum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      std::string value = names[rng() % names.size()].substr(0, 6);
      sqlite3_bind_text(q, 1, value.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(q) == SQLITE_ROW) checksum += sqlite3_column_int(q, 0);
      sqlite3_reset(q);
    }
  }
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_Ours_Replace(benchmark::State& state) {
  Ours& o = TheOurs(state.range(0) != 0);
  platform::ScopedFileSystem scoped(o.Files());
  std::mt19937 rng(3);
  for (auto _ : state) {
    for (int i = 0; i < kReplaces; ++i) {
      std::int32_t r = 1 + static_cast<std::int32_t>(rng() % kRecords);
      o.Table->GoTo(r);
      db::PutFieldByName(*o.Table, "NAME", MakeName(rng));
      o.Table->Replace();
    }
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  state.SetItemsProcessed(state.iterations() * kReplaces);
}

void BM_Sqlite_Update(benchmark::State& state) {
  Peer& p = ThePeer(state.range(0) != 0);
  sqlite3_stmt* u = nullptr;
  sqlite3_prepare_v2(p.Db, "UPDATE city SET name = ?1 WHERE id = ?2", -1, &u, nullptr);
  std::mt19937 rng(3);
  for (auto _ : state) {
    for (int i = 0; i < kReplaces; ++i) {
      int r = 1 + static_cast<int>(rng() % kRecords);
      std::string name = MakeName(rng);
      sqlite3_bind_text(u, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(u, 2, r);
      sqlite3_step(u);
      sqlite3_reset(u);
    }
  }
  sqlite3_finalize(u);
  state.SetItemsProcessed(state.iterations() * kReplaces);
}

BENCHMARK(BM_Ours_Rebuild)
    ->ArgsProduct({{0, 1}, {kRecords, kManyRecords}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Sqlite_CreateIndex)
    ->ArgsProduct({{0, 1}, {kRecords, kManyRecords}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Ours_Reopen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Ours_SeekBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Select)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Ours_Replace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Update)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    // Numerator and denominator runs (a name, then the side "/0/" or "/1/",
    // then the rest of the arguments), the job, and a factor on the ratio
    // (0.1 turns times per run of 10^6 and 10^5 keys into times per key).
    struct Pair {
      const char *A, *ARest, *B, *BRest, *Job;
      double Scale;
    };
    const Pair pairs[] = {
        {"BM_Ours_Rebuild", "100000", "BM_Sqlite_CreateIndex", "100000",
         "build an index over 100,000 records", 1},
        {"BM_Ours_Rebuild", "1000000", "BM_Sqlite_CreateIndex", "1000000",
         "build an index over 1,000,000 records", 1},
        {"BM_Ours_SeekBuffer", "", "BM_Sqlite_Select", "", "100,000 indexed look-ups", 1},
        {"BM_Ours_Replace", "", "BM_Sqlite_Update", "", "10,000 replaces changing keys", 1},
    };
    const Pair own[] = {
        {"BM_Ours_Rebuild", "1000000", "BM_Ours_Rebuild", "100000",
         "build: time per key at 10^6 / at 10^5", 0.1},
        {"BM_Sqlite_CreateIndex", "1000000", "BM_Sqlite_CreateIndex", "100000",
         "SQLite: time per key at 10^6 / at 10^5", 0.1},
        {"BM_Ours_Reopen", "0", "BM_Ours_Reopen", "1",
         "20,000-entry diary: reopen sound / rebuilding", 1},
    };
    std::printf("\nours / SQLite (time ratio, below 1 means faster):   in memory   on disk\n");
    for (const auto& p : pairs) PrintRow(p.A, p.ARest, p.B, p.BRest, p.Job, p.Scale);
    std::printf("\nours and SQLite on their own (time ratio):           in memory   on disk\n");
    for (const auto& p : own) PrintRow(p.A, p.ARest, p.B, p.BRest, p.Job, p.Scale);
  }

 private:
  void PrintRow(const char* a, const char* a_rest, const char* b, const char* b_rest,
                const char* job, double scale) const {
    std::printf("  %-45s", job);
    for (const char* where : {"/0/", "/1/"}) {
      double ta = Find(std::string(a) + where + a_rest + (*a_rest ? "/" : ""));
      double tb = Find(std::string(b) + where + b_rest + (*b_rest ? "/" : ""));
      if (ta > 0 && tb > 0)
        std::printf("  %8.2f", scale * ta / tb);
      else
        std::printf("  %8s", "-");
    }
    std::printf("\n");
  }
  double Find(const std::string& prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  OurTables.clear();
  PeerTables.clear();
  if (!DiskFolderPath.empty()) std::filesystem::remove_all(DiskFolderPath);
  return 0;
}
