// `zenitharo-db index` beside SQLite's CREATE INDEX on the same keys, at
// 10^5, 10^6 and 10^7 keys (or the sizes given), in a folder on the disk and
// in one on tmpfs (/dev/shm). Each build runs in a process of its own, so
// that its peak memory is its own: ours is the tool itself, SQLite's a child
// that opens the database (one table of the same names, rowids as record
// numbers), drops the index and times CREATE INDEX alone. Both make the index
// durable: the tool syncs the new file before renaming it in, SQLite runs with
// its defaults (synchronous=FULL). The runs alternate, ours first; medians
// are printed with the ratio ours / SQLite and each side's time per key at
// one size over that at the size before.
//
//   db_bench_index [--sizes N,N,...] [--runs R] [--folders DIR,DIR,...] [--check] [--alone]
//
// --check runs `zenitharo-db check` on each index built (its time is not
// counted, only printed); --alone builds ours without the peer. The folders' bench files are removed at the end.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/db/city_names.h"
#include "db/dbf.h"
#include "db/errors.h"

namespace {

using zen_bench::MakeName;

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The same names in a data file and in an SQLite table.
void MakeTables(const std::string& dir, long records, bool peer) {
  std::mt19937 rng(1);
  auto dbf = db::DbfFile::InitDbf(dir + "/CITY");
  dbf->AddField(db::FieldDescriptor::Make("NAME", 'C', 30));
  dbf->CreateFile();
  dbf->Open();
  sqlite3* db = nullptr;
  std::filesystem::remove(dir + "/city.sqlite");
  if (!peer) records = -records;  // below: no table rows
  sqlite3_open((dir + "/city.sqlite").c_str(), &db);
  Exec(db, "PRAGMA synchronous=OFF");
  Exec(db, "CREATE TABLE city(id INTEGER PRIMARY KEY, name TEXT)");
  Exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO city(id, name) VALUES(?1, ?2)", -1, &ins, nullptr);
  for (long i = 1; i <= std::labs(records); ++i) {
    std::string name = MakeName(rng);
    dbf->AppendBlank();
    dbf->PutField(1, name);
    dbf->WriteRecord();
    if (records < 0) continue;
    sqlite3_bind_int64(ins, 1, i);
    sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  sqlite3_close(db);
  dbf->Close();
  if (int code = db::TakeDbError()) {
    std::fprintf(stderr, "engine error %d making the data file\n", code);
    std::exit(1);
  }
}

struct Run {
  double Seconds = 0;
  long PeakKib = 0;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the tool with the arguments in the folder; its wall time and peak memory.
Run RunTool(const std::string& dir, const std::vector<std::string>& args, bool quiet = true) {
  Run run;
  std::fflush(stdout);
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (quiet && freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    std::vector<char*> argv{const_cast<char*>(ZEN_DB_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZEN_DB_TOOL, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.Seconds = Now() - start;
  run.PeakKib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "zenitharo-db %s failed in %s\n", args[0].c_str(), dir.c_str());
    std::exit(1);
  }
  return run;
}

// CREATE INDEX in a child; the time of that statement alone and the child's peak.
Run RunSqlite(const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/city.sqlite").c_str(), &db);
    Exec(db, "DROP INDEX IF EXISTS city_name");
    double start = Now();
    Exec(db, "CREATE INDEX city_name ON city(name)");
    double seconds = Now() - start;
    sqlite3_close(db);
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Run run;
  if (read(fds[0], &run.Seconds, sizeof run.Seconds) != sizeof run.Seconds) std::exit(1);
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.PeakKib = usage.ru_maxrss;
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= s.size()) {
    std::size_t comma = s.find(',', at);
    if (comma == std::string::npos) comma = s.size();
    if (comma > at) out.push_back(s.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes{100000, 1000000, 10000000};
  std::vector<std::string> folders{std::filesystem::temp_directory_path().string(), "/dev/shm"};
  int runs = 3;
  bool check = false, alone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      for (const auto& s : Split(argv[++i])) sizes.push_back(std::stol(s));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--folders" && i + 1 < argc) {
      folders = Split(argv[++i]);
    } else if (a == "--check") {
      check = true;
    } else if (a == "--alone") {
      alone = true;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--sizes N,N,...] [--runs R] [--folders DIR,...] [--check] [--alone]\n",
          argv[0]);
      return 2;
    }
  }
  std::printf("%-10s %10s %10s %10s %8s %11s %11s %9s %9s\n", "folder", "keys", "ours s",
              "SQLite s", "ratio", "ours MiB", "SQLite MiB", "ours/key", "SQL/key");
  for (const std::string& base : folders) {
    std::string dir = base + "/zen_bench_index_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    double last_ours = 0, last_sqlite = 0;
    long last_size = 0;
    for (long size : sizes) {
      MakeTables(dir, size, !alone);
      std::vector<double> ours, peer;
      long ours_peak = 0, peer_peak = 0;
      for (int r = 0; r < runs; ++r) {
        Run o = RunTool(dir, {"index", "CITY.DBF", "NAME", "CITY.TBX"});
        Run s = alone ? Run{1, 0} : RunSqlite(dir);
        ours.push_back(o.Seconds);
        peer.push_back(s.Seconds);
        ours_peak = std::max(ours_peak, o.PeakKib);
        peer_peak = std::max(peer_peak, s.PeakKib);
      }
      double check_seconds = check ? RunTool(dir, {"check", "CITY.DBF", "CITY.TBX"}).Seconds : 0;
      double mo = Median(ours), ms = Median(peer);
      std::printf("%-10s %10ld %10.3f %10.3f %8.2f %11.1f %11.1f", base.c_str(), size, mo, ms,
                  mo / ms, ours_peak / 1024.0, peer_peak / 1024.0);
      if (last_size > 0) {
        double per = static_cast<double>(last_size) / static_cast<double>(size);
        std::printf(" %9.2f %9.2f", mo / last_ours * per, ms / last_sqlite * per);
      }
      if (check) std::printf("  (check: ok, %.1f s)", check_seconds);
      std::printf("\n");
      std::fflush(stdout);
      last_ours = mo;
      last_sqlite = ms;
      last_size = size;
    }
    std::filesystem::remove_all(dir);
  }
  std::printf(
      "\nratio: ours / SQLite (median of the runs); ours/key and SQL/key: time per key at this "
      "size over that at the size before\n");
  return 0;
}
