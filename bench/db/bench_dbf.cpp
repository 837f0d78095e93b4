// Data file throughput beside SQLite: append 100,000 records of four fields
// (C(20), N(8,3), N(8,3), D) one by one, then read every record back field by
// field. Both run on the machine's disk in a temporary folder, neither syncs to
// stable storage (SQLite with synchronous=OFF, all inserts in one transaction).
// After the runs the ratio engine time / SQLite time is printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "db/dbf.h"
#include "db/errors.h"

namespace {

// Times the same job on two stores, each benchmark building its file from nothing in every
// iteration, filling it and adding up what it reads back. Both draw on the same name and
// coordinate formulas, so the records agree. The reporter keeps each run's time under its name,
// and main looks up the two names once the runs are over to print their quotient.
constexpr int kRecords = 100000;

// The process id keeps simultaneous runs apart. Within one process both benchmarks get the same
// folder, and each deletes it when done, so the next call has to create it again.
std::string TempFolder() {
  auto dir =
      std::filesystem::temp_directory_path() / ("zen_bench_dbf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string NameOf(int i) { return "Place " + std::to_string(i); }

void BM_DbfAppendAndRead(benchmark::State& state) {
  std::string dir = TempFolder();
  std::string path = dir + "/BENCH.DBF";
  // Creating, filling, reading and closing the file are all inside the timed loop.
  for (auto _ : state) {
    auto dbf = db::DbfFile::InitDbf(path);
    dbf->AddField(db::FieldDescriptor::Make("NAME", 'C', 20));
    dbf->AddField(db::FieldDescriptor::Make("LAT", 'N', 8, 3));
    dbf->AddField(db::FieldDescriptor::Make("LON", 'N', 8, 3));
    dbf->AddField(db::FieldDescriptor::Make("BORN", 'D', 8));
    dbf->CreateFile();
    dbf->Open();
    char number[32];
    for (int i = 1; i <= kRecords; ++i) {
      dbf->AppendBlank();
      dbf->PutField(1, NameOf(i));
      // Latitudes start at -89.999 for i = 1 and reach 10.000 for i = 100000; the modulo would
      // only wrap beyond 180,000 records.
      std::snprintf(number, sizeof number, "%.3f", (i % 180000) / 1000.0 - 90.0);
      dbf->PutField(2, number);
      // For i = 1 this gives -179.999, whose eight characters just fill the field's width of 8.
      std::snprintf(number, sizeof number, "%.3f", (i % 360000) / 1000.0 - 180.0);
      dbf->PutField(3, number);
      dbf->PutField(4, "19930227");
      dbf->WriteRecord();
    }
    std::size_t bytes = 0;
    for (int i = 1; i <= kRecords; ++i) {
      // Record numbers count from 1, as do the field numbers in the loop below.
      dbf->GoTo(i);
      for (int f = 1; f <= 4; ++f) bytes += dbf->GetField(f).size();
    }
    // Without a use of the total the compiler could drop work whose result nobody needs.
    benchmark::DoNotOptimize(bytes);
    dbf->Close();
    // The engine calls above are not checked one by one; a nonzero code here marks the run as
    // failed and appears in its message.
    if (int code = db::TakeDbError())
      state.SkipWithError(("engine error " + std::to_string(code)).c_str());
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteAppendAndRead(benchmark::State& state) {
  std::string dir = TempFolder();
  std::string path = dir + "/bench.sqlite";
  for (auto _ : state) {
    // The database of the previous iteration must go first, or CREATE TABLE would fail on the
    // existing table and the rows would pile up.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE t (name TEXT, lat REAL, lon REAL, born TEXT)", nullptr, nullptr,
                 nullptr);
    // Outside a transaction SQLite would commit after each INSERT, and the commits would dominate
    // the time.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 1; i <= kRecords; ++i) {
      std::string name = NameOf(i);
      // SQLITE_TRANSIENT has SQLite copy the text; the literal bound below lives for the whole
      // program and needs no copy.
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 2, (i % 180000) / 1000.0 - 90.0);
      sqlite3_bind_double(insert, 3, (i % 360000) / 1000.0 - 180.0);
      sqlite3_bind_text(insert, 4, "19930227", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    // Open statements would keep sqlite3_close from closing the database, so each is finalized
    // before it.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    // Ordering by rowid returns the rows in the order of insertion, like the engine's walk from
    // record 1 upwards.
    sqlite3_prepare_v2(db, "SELECT name, lat, lon, born FROM t ORDER BY rowid", -1, &select,
                       nullptr);
    std::size_t bytes = 0;
    double sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      // The text pointer is only valid until the next step, so its length is taken through a
      // string at once.
      bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))).size();
      sum += sqlite3_column_double(select, 1) + sqlite3_column_double(select, 2);
      bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 3))).size();
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The fixed count becomes part of the run's name as "/iterations:3", which main searches for;
// change both together.
BENCHMARK(BM_DbfAppendAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteAppendAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Console output as usual, plus the real time per benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Both benchmarks report in milliseconds, so the stored times can be divided directly.
    for (const auto& run : runs) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto a = reporter.Times.find("BM_DbfAppendAndRead/iterations:3");
  auto b = reporter.Times.find("BM_SqliteAppendAndRead/iterations:3");
  // No ratio is printed if a filter left one benchmark out or its time is zero. Times of 300 and
  // 200 ms would print 1.50.
  if (a != reporter.Times.end() && b != reporter.Times.end() && b->second > 0)
    std::printf("ratio engine / SQLite (append %d records and read them back): %.2f\n", kRecords,
                a->second / b->second);
  benchmark::Shutdown();
  return 0;
}
