// Figures of the data layer on the paths the security store uses most: opening and scanning a
// SQLite table of 100,000 rows with First/Next/FieldByName, locating a key in it, and appending
// 1,000 rows each as its own durable transaction, compared with a bare SQLite loop doing the same
// inserts with the same durability settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/db/SQLiteTable.h"

namespace {

constexpr int kRows = 100000;
constexpr int kAppends = 1000;

// The benchmark's files, removed when the program ends.
class Scratch {
 public:
  Scratch()
      : FPath(std::filesystem::temp_directory_path() /
              ("iwsec-db-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(FPath);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  std::string File(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

const char* const kUsersTable =
    "CREATE TABLE Users (Id INTEGER PRIMARY KEY, UserName TEXT NOT NULL, FullName TEXT, "
    "Enabled BOOLEAN, Created DATE)";

// A users table of kRows rows, built once.
const std::string& LargeStore() {
  static const std::string path = [] {
    std::string file = Files().File("large.db");
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(file);
    connection.ExecSQL(kUsersTable);
    connection.ExecSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO Users (UserName, FullName, Enabled, Created) "
        "SELECT 'user' || i, 'Full Name ' || i, i % 2, date('2020-01-01', '+' || (i % 1000) || "
        "' days') FROM n",
        {kRows});
    return file;
  }();
  return path;
}

void OpenAndScan(benchmark::State& state) {
  const std::string& path = LargeStore();
  for (auto _ : state) {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(path);
    db::TSQLiteTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName("Users");
    table.Open();
    size_t seen = 0;
    for (table.First(); !table.GetEof(); table.Next()) {
      seen += table.FieldByName("UserName")->GetAsString().size();
      seen += table.FieldByName("Enabled")->GetAsBoolean() ? 1 : 0;
      benchmark::DoNotOptimize(table.FieldByName("Created")->GetAsDateTime());
    }
    benchmark::DoNotOptimize(seen);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(OpenAndScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void LocateKey(benchmark::State& state) {
  db::TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(LargeStore());
  db::TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName("Users");
  table.Open();
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(1, kRows);
  std::vector<rtl::Variant> keys;
  for (int i = 0; i < 4096; ++i) {
    keys.emplace_back("user" + std::to_string(pick(random)));
  }
  table.Locate("UserName", keys[0]);  // the first one builds the index
  size_t next = 0;
  for (auto _ : state) {
    if (!table.Locate("UserName", keys[next++ % keys.size()])) {
      state.SkipWithError("a key was not found");
      break;
    }
  }
}
BENCHMARK(LocateKey)->Unit(benchmark::kNanosecond);

void RemoveDatabase(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix);
  }
}

void Check(int rc, sqlite3* database) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(sqlite3_errmsg(database));
  }
}

// The same inserts straight through the C API: one prepared statement, autocommit, WAL and
// synchronous=FULL as the connection sets them.
double BareInsertSeconds(const std::string& path) {
  RemoveDatabase(path);
  sqlite3* database = nullptr;
  Check(sqlite3_open(path.c_str(), &database), database);
  Check(sqlite3_exec(database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                     nullptr, nullptr),
        database);
  Check(sqlite3_exec(database, kUsersTable, nullptr, nullptr, nullptr), database);
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(database,
                           "INSERT INTO Users (UserName, FullName, Enabled) VALUES (?1, ?2, ?3)",
                           -1, &insert, nullptr),
        database);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kAppends; ++i) {
    const std::string name = "user" + std::to_string(i);
    const std::string full = "Full Name " + std::to_string(i);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, full.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, 1);
    Check(sqlite3_step(insert), database);
    sqlite3_reset(insert);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  sqlite3_finalize(insert);
  sqlite3_close(database);
  return elapsed.count();
}

double DataSetAppendSeconds(const std::string& path) {
  RemoveDatabase(path);
  db::TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  connection.ExecSQL(kUsersTable);
  db::TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName("Users");
  table.Open();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kAppends; ++i) {
    table.Append();
    table.FieldByName("UserName")->SetAsString("user" + std::to_string(i));
    table.FieldByName("FullName")->SetAsString("Full Name " + std::to_string(i));
    table.FieldByName("Enabled")->SetAsBoolean(true);
    table.Post();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

void AppendDurable(benchmark::State& state) {
  double bare = 0;
  double dataSet = 0;
  for (auto _ : state) {
    const double seconds = DataSetAppendSeconds(Files().File("append.db"));
    state.SetIterationTime(seconds);
    dataSet += seconds;
    bare += BareInsertSeconds(Files().File("bare.db"));
  }
  state.counters["rows"] = kAppends;
  // Milliseconds of the bare loop for the same 1,000 inserts, beside the data set's own time.
  state.counters["bare_ms"] = benchmark::Counter(bare * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_bare"] = dataSet / bare;
}
BENCHMARK(AppendDurable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
