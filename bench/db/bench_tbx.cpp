// Index benchmark beside SQLite, in one binary: building an index over 100,000
// records (Rebuild / CREATE INDEX), 100,000 look-ups through it (SeekBuffer /
// an indexed SELECT of the first name >= the value) and 10,000 replaces that
// change keys (Replace / UPDATE). Each job runs twice: with both sides'
// files in memory (our in-memory file system, SQLite's ":memory:"), and with
// both on disk in a temporary folder (SQLite with synchronous=OFF, as our
// engine commits by closing and reopening a file but never syncs).
// At the end the ratio of our time to SQLite's is printed for each job.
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

#include "db/dbf.h"
#include "db/errors.h"
#include "db/table.h"
#include "db/tbx.h"
#include "platform/files.h"

namespace {

// Fills an engine table and a SQLite table with the same names, then times three jobs on each. The
// tables are built on first use and kept for the whole process, so successive benchmarks work on
// the same data, and the replaces change it for whatever runs later. Paired jobs seed their
// generators alike and so ask for the same values. Argument 0 selects the tables in memory, 1
// those on disk, and the reporter uses that part of the run name to pair the times.
constexpr int kRecords = 100000;
constexpr int kLookups = 100000;
constexpr int kReplaces = 10000;

// City-like names: two syllable words and a number, many sharing a start.
std::string MakeName(std::mt19937& rng) {
  // The 20 in the draws below is the length of this list; the two must change together. Draws of
  // "Zu", "rich" and 1234 give "Zurich 1234".
  static const char* const parts[] = {"Bern", "Zu", "rich", "Gal", "len", "Ba", "sel", "Lau", "sanne", "Chur",
                                      "Thun", "Biel", "Aar", "au", "Lu", "zern", "Sion", "Zug", "Olten", "Wil"};
  std::string s = parts[rng() % 20];
  s += parts[rng() % 20];
  s += " ";
  // There are 400 word pairs and 5,000 numbers, so equal names can occur among the records. The
  // longest, "sannesanne 4999", has 15 characters and fits the 30 of the field.
  s += std::to_string(rng() % 5000);
  return s;
}

// A temporary folder for the runs on disk, removed at exit.
const std::string& DiskFolder() {
  static std::string folder = [] {
    char name[] = "/tmp/zen_bench_tbx_XXXXXX";
    // mkdtemp writes the final name over the X's, which is why the name is a writable array and
    // not a pointer to a literal.
    char* made = ::mkdtemp(name);
    if (made == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(DiskFolder()); });
    return std::string(made);
  }();
  return folder;
}

// The engine's side: names[i] is the text first stored in record i + 1. Members are destroyed in
// reverse order, so the table goes before the file systems declared above it.
struct Ours {
  platform::MemoryFileSystem memory;
  platform::HostFileSystem host;
  std::unique_ptr<db::DbTable> table;
  std::vector<std::string> names;
  bool on_disk;

  // The two file systems are different types, so one branch needs the cast to give the conditional
  // a common pointer type.
  platform::FileSystem* Files() { return on_disk ? static_cast<platform::FileSystem*>(&host) : &memory; }
  std::string Path(const std::string& name) const { return on_disk ? DiskFolder() + "/" + name : name; }

  explicit Ours(bool disk) : on_disk(disk) {
    // The engine calls below take no file system argument; this guard selects one until the
    // constructor ends. The benchmarks that use the engine set up their own guard in the same way.
    platform::ScopedFileSystem scoped(Files());
    db::InitSortBuffer();
    auto dbf = db::DbfFile::InitDbf(Path("CITY"));
    dbf->AddField(db::FieldDescriptor::Make("NAME", 'C', 30));
    dbf->CreateFile();
    dbf->Open();
    // The fixed seed gives the table in memory and the one on disk identical names.
    std::mt19937 rng(1);
    for (int i = 0; i < kRecords; ++i) {
      names.push_back(MakeName(rng));
      dbf->AppendBlank();
      dbf->PutField(1, names.back());
      dbf->WriteRecord();
    }
    // The data file is filled while no index exists, then closed, handed to the table and opened
    // again through it.
    dbf->Close();
    table = db::InitTable(std::move(dbf));
    table->Open();
    // The index gets a pointer to the table's own data file and is the one later reached as
    // Index(1).
    table->AddIndex(db::CreateTbx(Path("INDEX1"), "NAME", &table->DataFile()));
    if (db::TakeDbError() != 0) std::abort();
  }
};

// SQLite's side, loaded with the names of an Ours; they are needed only during construction.
struct Peer {
  sqlite3* db = nullptr;
  Peer(const std::vector<std::string>& names, bool on_disk) {
    // The temporary path string lives until the end of this full expression, so its c_str() stays
    // valid during the call.
    sqlite3_open(on_disk ? (DiskFolder() + "/city.sqlite").c_str() : ":memory:", &db);
    if (on_disk) Exec("PRAGMA synchronous=OFF");
    Exec("CREATE TABLE city(id INTEGER PRIMARY KEY, name TEXT)");
    Exec("BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO city(id, name) VALUES(?1, ?2)", -1, &ins, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Ids count from 1 like the engine's record numbers, so the same number means the same row
      // on both sides.
      sqlite3_bind_int(ins, 1, static_cast<int>(i + 1));
      sqlite3_bind_text(ins, 2, names[i].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec("COMMIT");
    // The index is created after loading, as on the engine's side. Look-ups and updates rely on it
    // being there.
    Exec("CREATE INDEX city_name ON city(name)");
  }
  ~Peer() { sqlite3_close(db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
};

// Google Benchmark may call a benchmark function several times to find its iteration count; the
// statics spare it refilling the table. Asking for the disk table also builds the one in memory,
// whose declaration is passed first.
Ours& TheOurs(bool disk) {
  static Ours in_memory(false);
  if (!disk) return in_memory;
  static Ours on_disk(true);
  return on_disk;
}
// Building a peer first builds the matching Ours, which supplies the names.
Peer& ThePeer(bool disk) {
  static Peer in_memory(TheOurs(false).names, false);
  if (!disk) return in_memory;
  static Peer on_disk(TheOurs(true).names, true);
  return on_disk;
}

void BM_Ours_Rebuild(benchmark::State& state) {
  Ours& o = TheOurs(state.range(0) != 0);
  platform::ScopedFileSystem scoped(o.Files());
  for (auto _ : state) {
    o.table->Index(1)->Rebuild();
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// An index of this name already exists, so it must be dropped before each creation; the drop is
// kept out of the time. The loop ends with the index in place again, ready for the look-ups.
void BM_Sqlite_CreateIndex(benchmark::State& state) {
  Peer& p = ThePeer(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    p.Exec("DROP INDEX IF EXISTS city_name");
    state.ResumeTiming();
    p.Exec("CREATE INDEX city_name ON city(name)");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Ours_SeekBuffer(benchmark::State& state) {
  Ours& o = TheOurs(state.range(0) != 0);
  platform::ScopedFileSystem scoped(o.Files());
  // The same seed as in BM_Sqlite_Select, so both sides search for the same sequence of values.
  std::mt19937 rng(2);
  std::int64_t checksum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      // Only the first six characters are searched for: "Zurich 1234" becomes "Zurich", so the
      // seek has to find the first name at or above a partial key.
      std::string value = o.names[rng() % o.names.size()].substr(0, 6);
      // The buffer serves as the search key: it is blanked, given the value in NAME and then
      // sought.
      o.table->BlankBuffer();
      db::PutFieldByName(*o.table, "NAME", value);
      o.table->SeekBuffer();
      checksum += o.table->RecNo();
    }
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_Sqlite_Select(benchmark::State& state) {
  Peer& p = ThePeer(state.range(0) != 0);
  const auto& names = TheOurs(state.range(0) != 0).names;
  sqlite3_stmt* q = nullptr;
  // Ordering by name with LIMIT 1 yields the smallest name not below the value, and the index on
  // name spares a sort.
  sqlite3_prepare_v2(p.db, "SELECT id FROM city WHERE name >= ?1 ORDER BY name LIMIT 1", -1, &q, nullptr);
  std::mt19937 rng(2);
  std::int64_t checksum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookups; ++i) {
      std::string value = names[rng() % names.size()].substr(0, 6);
      sqlite3_bind_text(q, 1, value.c_str(), -1, SQLITE_TRANSIENT);
      // With the names as loaded a row is always found, since a value cut from a stored name never
      // sorts above that name.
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
      // The remainder runs from 0 to 99,999, so adding 1 covers the record numbers 1 to 100,000.
      std::int32_t r = 1 + static_cast<std::int32_t>(rng() % kRecords);
      o.table->GoTo(r);
      // The record is drawn before the name, in the same order as in BM_Sqlite_Update; with the
      // shared seed both sides put the same name in the same record. The names list is not
      // updated.
      db::PutFieldByName(*o.table, "NAME", MakeName(rng));
      o.table->Replace();
    }
    if (db::PeekDbError() != 0) state.SkipWithError("engine error");
  }
  state.SetItemsProcessed(state.iterations() * kReplaces);
}

void BM_Sqlite_Update(benchmark::State& state) {
  Peer& p = ThePeer(state.range(0) != 0);
  sqlite3_stmt* u = nullptr;
  sqlite3_prepare_v2(p.db, "UPDATE city SET name = ?1 WHERE id = ?2", -1, &u, nullptr);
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

// Benchmarks run in the order registered here, so the replaces come last and the look-ups before
// them meet the names as loaded.
BENCHMARK(BM_Ours_Rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_CreateIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Ours_SeekBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Select)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Ours_Replace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Update)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each run's time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The key is the full run name, such as "BM_Ours_Rebuild/0/min_time:1.000".
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const char* const pairs[][3] = {{"BM_Ours_Rebuild", "BM_Sqlite_CreateIndex", "build an index over 100,000 records"},
                                    {"BM_Ours_SeekBuffer", "BM_Sqlite_Select", "100,000 indexed look-ups"},
                                    {"BM_Ours_Replace", "BM_Sqlite_Update", "10,000 replaces changing keys"}};
    std::printf("\nours / SQLite (time ratio, below 1 means faster):   in memory   on disk\n");
    for (const auto& p : pairs) {
      std::printf("  %-45s", p[2]);
      // The slash after the digit comes from the min_time part of the name; without MinTime in the
      // registration these prefixes would match nothing.
      for (const char* where : {"/0/", "/1/"}) {
        double a = Find(std::string(p[0]) + where), b = Find(std::string(p[1]) + where);
        // A job with only one side run shows a dash. With 50 ms for the engine and 40 ms for
        // SQLite this prints 1.25.
        if (a > 0 && b > 0) std::printf("  %8.2f", a / b);
        else std::printf("  %8s", "-");
      }
      std::printf("\n");
    }
  }

 private:
  // Returns the time of the first run whose name starts with the prefix, or 0 if there is none,
  // which PrintRatios takes as no result.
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
  // The times are only complete once all benchmarks have run, so the table is printed after them.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
