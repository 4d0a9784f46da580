// Figures of the data layer on the paths the security store uses most: opening and scanning a
// SQLite table of 100,000 rows with First/Next/FieldByName, locating a key in it, and appending
// 1,000 rows each as its own durable transaction, compared with a bare SQLite loop doing the same
// inserts with the same durability settings.
//
// Then how a data set learns of committed changes, over a grants table of 100,000 rows (the size
// of the L bench set's user grants; `db_bench DATA_SET_DIR` reads its user_grants.csv, otherwise
// rows of that shape are made up): what each candidate way of noticing a commit costs when
// nothing changed, what the data set's own check costs, and how long catching up takes after
// another connection changed one row, a row of another table, or every row. Then the memory of
// the rows a store shares, of each data set and session over them, and of a newer version. Last,
// the same figures on PostgreSQL when IWSEC_PG names a server (scripts/with-postgres starts one).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/db/PgTable.h"
#include "platform/db/SQLiteTable.h"
#include "platform/db/SqlStatement.h"
#include "platform/db/testing/PgDatabase.h"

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

// Walks every user reading three fields, as a page listing them does.
void ScanUsers(db::TDataSet& table) {
  size_t seen = 0;
  for (table.First(); !table.GetEof(); table.Next()) {
    seen += table.FieldByName("UserName")->GetAsString().size();
    seen += table.FieldByName("Enabled")->GetAsBoolean() ? 1 : 0;
    benchmark::DoNotOptimize(table.FieldByName("Created")->GetAsDateTime());
  }
  benchmark::DoNotOptimize(seen);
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
    ScanUsers(table);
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

// Appends kAppends users through the data set, each post its own transaction.
void AppendUsers(db::TDataSet& table) {
  for (int i = 0; i < kAppends; ++i) {
    table.Append();
    table.FieldByName("UserName")->SetAsString("user" + std::to_string(i));
    table.FieldByName("FullName")->SetAsString("Full Name " + std::to_string(i));
    table.FieldByName("Enabled")->SetAsBoolean(true);
    table.Post();
  }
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
  AppendUsers(table);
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

// ---------------------------------------------------------------------------------------------
// Noticing committed changes

constexpr int kGrants = 100000;

std::string& DataSetDir() {
  static std::string dir;
  return dir;
}

// The grants, from the bench set when one was named.
std::vector<std::pair<std::string, std::string>> GrantRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!DataSetDir().empty()) {
    std::ifstream csv(DataSetDir() + "/user_grants.csv");
    std::string line;
    std::getline(csv, line);  // the header
    while (std::getline(csv, line)) {
      const size_t comma = line.find(',');
      rows.emplace_back(line.substr(0, comma), line.substr(comma + 1));
    }
    if (rows.empty()) {
      throw std::runtime_error("no grants in " + DataSetDir() + "/user_grants.csv");
    }
    return rows;
  }
  for (int i = 0; i < kGrants; ++i) {
    rows.emplace_back("user" + std::to_string(i / 5), "perm" + std::to_string(i % 5000));
  }
  return rows;
}

// A store with the grants and a users table beside them, built once.
const std::string& GrantsStore() {
  static const std::string path = [] {
    std::string file = Files().File("grants.db");
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(file);
    connection.ExecSQL(
        "CREATE TABLE user_grants (username TEXT NOT NULL, permission TEXT NOT NULL);"
        "CREATE TABLE users (username TEXT NOT NULL, access_count INTEGER);"
        "INSERT INTO users VALUES ('admin', 0)");
    connection.StartTransaction();
    db::SqlStatement insert(connection, "INSERT INTO user_grants VALUES (?1, ?2)");
    for (const auto& [user, permission] : GrantRows()) {
      insert.Bind(1, user);
      insert.Bind(2, permission);
      insert.Step();
      insert.Reset();
    }
    connection.Commit();
    return file;
  }();
  return path;
}

// A grants data set open on the store, and another connection that writes.
struct GrantsReader {
  GrantsReader() {
    Connection.SetDatabaseName(GrantsStore());
    Table.SetConnection(&Connection);
    Table.SetTableName("user_grants");
    Table.Open();
    Table.Locate("username;permission", rtl::VarArrayOf({"user1", "perm5"}));
    Writer.SetDatabaseName(GrantsStore());
    Writer.Open();
  }
  db::TSQLiteConnection Connection{nullptr};
  db::TSQLiteTable Table{nullptr};
  db::TSQLiteConnection Writer{nullptr};
};

// A raw connection to the grants store with every grants row read once, as a data set's
// connection would have it.
struct RawReader {
  RawReader() {
    GrantsReader tracked;  // tracks the table, so that its version row exists
    sqlite3_open(GrantsStore().c_str(), &Database);
    sqlite3_exec(Database, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  ~RawReader() { sqlite3_close(Database); }
  // Steps `statement` once and resets it: what one check costs.
  static int64_t StepOnce(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    const int64_t value = sqlite3_column_int64(statement, 0);
    sqlite3_reset(statement);
    return value;
  }
  sqlite3* Database = nullptr;
};

void NoticePragmaDataVersion(benchmark::State& state) {
  RawReader reader;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(reader.Database, "PRAGMA data_version", -1, &statement, nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RawReader::StepOnce(statement));
  }
  sqlite3_finalize(statement);
}
BENCHMARK(NoticePragmaDataVersion);

void NoticeVersionRow(benchmark::State& state) {
  RawReader reader;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(reader.Database, "SELECT version FROM dataset_tables WHERE id = 1", -1,
                     &statement, nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(RawReader::StepOnce(statement));
  }
  sqlite3_finalize(statement);
}
BENCHMARK(NoticeVersionRow);

// Cheap, but it moves only when a read transaction starts: alone it misses other processes.
void NoticeFileControlDataVersion(benchmark::State& state) {
  RawReader reader;
  unsigned version = 0;
  for (auto _ : state) {
    sqlite3_file_control(reader.Database, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    benchmark::DoNotOptimize(version);
  }
}
BENCHMARK(NoticeFileControlDataVersion);

// An in-process counter alone misses every other process.
void NoticeInProcessCounter(benchmark::State& state) {
  std::atomic<uint64_t> counter{0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(counter.load(std::memory_order_acquire));
  }
}
BENCHMARK(NoticeInProcessCounter);

// What the store uses: the WAL index's commit counter, which moves on every commit anywhere.
void NoticeWalIndexStamp(benchmark::State& state) {
  GrantsReader reader;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.Connection.CommitStamp());
  }
}
BENCHMARK(NoticeWalIndexStamp);

// The data set's whole check, as First, Locate, Edit, Delete and Refresh make it.
void FreshnessCheckUnchanged(benchmark::State& state) {
  GrantsReader reader;
  for (auto _ : state) {
    reader.Table.Refresh();
  }
  state.counters["rows"] = reader.Table.GetRecordCount();
}
BENCHMARK(FreshnessCheckUnchanged);

// Times `catchUp` after each `change` of the writer.
template <class Change>
void TimeCatchUp(benchmark::State& state, Change change) {
  GrantsReader reader;
  int64_t round = 0;
  for (auto _ : state) {
    change(reader.Writer, ++round);
    const auto start = std::chrono::steady_clock::now();
    reader.Table.Refresh();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
  }
  state.counters["rows"] = reader.Table.GetRecordCount();
}

void CatchUpOneChangedRow(benchmark::State& state) {
  TimeCatchUp(state, [](db::TSQLiteConnection& writer, int64_t round) {
    writer.ExecSQL("UPDATE user_grants SET permission = ?1 WHERE rowid = ?2",
                   {"perm" + std::to_string(round), round % kGrants + 1});
  });
}
BENCHMARK(CatchUpOneChangedRow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A sign-in's bookkeeping: the grants need no re-read.
void CatchUpOtherTableChanged(benchmark::State& state) {
  TimeCatchUp(state, [](db::TSQLiteConnection& writer, int64_t) {
    writer.ExecSQL("UPDATE users SET access_count = access_count + 1");
  });
}
BENCHMARK(CatchUpOtherTableChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CatchUpWholeTableChanged(benchmark::State& state) {
  TimeCatchUp(state, [](db::TSQLiteConnection& writer, int64_t round) {
    writer.ExecSQL("UPDATE user_grants SET permission = permission || ?1",
                   {std::to_string(round % 10)});
  });
}
BENCHMARK(CatchUpWholeTableChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------------------------------
// Sharing rows through a store

size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// Opens a grants data set on `connection`, with the index a permission check uses.
std::unique_ptr<db::TSQLiteTable> OpenGrants(db::TSQLiteConnection& connection) {
  auto table = std::make_unique<db::TSQLiteTable>(nullptr);
  table->SetConnection(&connection);
  table->SetTableName("user_grants");
  table->Open();
  table->Locate("username;permission", rtl::VarArrayOf({"user1", "perm5"}));
  return table;
}

// The heap of the shared rows (with their index), of each more data set over them, of each more
// session with a connection of its own and a data set, and of the newer version one post makes
// while every other data set still shows the older one.
void SharedRowsMemory(benchmark::State& state) {
  constexpr int kDataSets = 100;
  constexpr int kSessions = 20;
  for (auto _ : state) {
    db::TSQLiteStore store(GrantsStore());
    db::TSQLiteConnection connection(nullptr);
    connection.SetStore(&store);
    connection.Open();
    std::vector<std::unique_ptr<db::TSQLiteTable>> tables;
    const size_t empty = HeapInUse();
    tables.push_back(OpenGrants(connection));
    const size_t one = HeapInUse();
    for (int i = 1; i <= kDataSets; ++i) {
      tables.push_back(OpenGrants(connection));
    }
    const size_t many = HeapInUse();
    std::vector<std::unique_ptr<db::TSQLiteConnection>> sessions;
    for (int i = 0; i < kSessions; ++i) {
      sessions.push_back(std::make_unique<db::TSQLiteConnection>(nullptr));
      sessions.back()->SetStore(&store);
      tables.push_back(OpenGrants(*sessions.back()));
    }
    const size_t withSessions = HeapInUse();
    db::TSQLiteTable& poster = *tables.front();
    poster.Edit();
    poster.FieldByName("permission")->SetAsString("perm6");
    poster.Post();
    const size_t posted = HeapInUse();
    const double perDataSet = static_cast<double>(many - one) / kDataSets;
    state.counters["shared_rows_bytes"] = static_cast<double>(one - empty) - perDataSet;
    state.counters["bytes_per_data_set"] = perDataSet;
    state.counters["bytes_per_session"] = static_cast<double>(withSessions - many) / kSessions;
    state.counters["newer_version_bytes"] = static_cast<double>(posted - withSessions);
    state.counters["rows"] = poster.GetRecordCount();
    tables.clear();
  }
}
BENCHMARK(SharedRowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The same on PostgreSQL, in a database of the bench's own on the server IWSEC_PG names: open and
// scan, locate, durable appends beside the connection's own insert loop, the check while nothing
// changed, and catching up after another connection changed one grant (a journal read and one
// row), a row of another table (nothing read), or every grant (the table read anew). The grants
// are the made-up 100,000 of the same shape.

db::testing::PgDatabase& PgBench() {
  static db::testing::PgDatabase database;
  return database;
}

// The users and grants tables, with their row identities, built once.
void PgTables() {
  static const bool built = [] {
    db::TPgConnection connection(nullptr);
    PgBench().Configure(connection);
    connection.ExecSQL(
        "CREATE TABLE \"Users\" (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "\"UserName\" text NOT NULL, \"FullName\" text, \"Enabled\" boolean, \"Created\" date);"
        "CREATE TABLE appended (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "\"UserName\" text NOT NULL, \"FullName\" text, \"Enabled\" boolean, \"Created\" date);"
        "CREATE TABLE user_grants (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "username text NOT NULL, permission text NOT NULL);"
        "CREATE TABLE users (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "username text NOT NULL, access_count integer);"
        "INSERT INTO users (username, access_count) VALUES ('admin', 0)");
    connection.ExecSQL(
        "INSERT INTO \"Users\" (\"UserName\", \"FullName\", \"Enabled\", \"Created\") "
        "SELECT 'user' || i, 'Full Name ' || i, i % 2 = 1, DATE '2020-01-01' + i % 1000 "
        "FROM generate_series(1, ?1) AS i",
        {kRows});
    connection.ExecSQL(
        "INSERT INTO user_grants (username, permission) SELECT 'user' || i / 5, "
        "'perm' || i % 5000 FROM generate_series(0, ?1 - 1) AS i",
        {kGrants});
    connection.ExecSQL("VACUUM ANALYZE");
    return true;
  }();
  (void)built;
}

// A data set over `table` on a connection of its own.
struct PgReader {
  explicit PgReader(const char* table) {
    PgTables();
    PgBench().Configure(Connection);
    Table.SetConnection(&Connection);
    Table.SetTableName(table);
    Table.Open();
  }
  db::TPgConnection Connection{nullptr};
  db::TPgTable Table{nullptr};
};

void PgOpenAndScan(benchmark::State& state) {
  PgTables();
  for (auto _ : state) {
    db::TPgConnection connection(nullptr);
    PgBench().Configure(connection);
    db::TPgTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName("Users");
    table.Open();
    ScanUsers(table);
  }
  state.counters["rows"] = kRows;
}

void PgLocateKey(benchmark::State& state) {
  PgReader reader("Users");
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(1, kRows);
  std::vector<rtl::Variant> keys;
  for (int i = 0; i < 4096; ++i) {
    keys.emplace_back("user" + std::to_string(pick(random)));
  }
  reader.Table.Locate("UserName", keys[0]);  // the first one builds the index
  size_t next = 0;
  for (auto _ : state) {
    if (!reader.Table.Locate("UserName", keys[next++ % keys.size()])) {
      state.SkipWithError("a key was not found");
      break;
    }
  }
}

// The data set's appends, each its own transaction, beside the same inserts as bare statements of
// the connection. Durable as far as the server is: under scripts/with-postgres it runs with fsync
// off.
void PgAppendDurable(benchmark::State& state) {
  PgReader reader("appended");
  db::TPgTable& table = reader.Table;
  double bare = 0;
  double dataSet = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    AppendUsers(table);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(seconds.count());
    dataSet += seconds.count();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kAppends; ++i) {
      reader.Connection.ExecSQL(
          "INSERT INTO appended (\"UserName\", \"FullName\", \"Enabled\") VALUES (?1, ?2, ?3)",
          {"user" + std::to_string(i), "Full Name " + std::to_string(i), true});
    }
    bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["rows"] = kAppends;
  state.counters["bare_ms"] = benchmark::Counter(bare * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_bare"] = dataSet / bare;
}

void PgFreshnessCheckUnchanged(benchmark::State& state) {
  PgReader reader("user_grants");
  for (auto _ : state) {
    reader.Table.Refresh();
  }
  state.counters["rows"] = reader.Table.GetRecordCount();
}

// Times the grants data set's Refresh once the announcement of each `change` has arrived.
template <class Change>
void PgTimeCatchUp(benchmark::State& state, Change change) {
  PgReader reader("user_grants");
  reader.Connection.TableVersion("users");  // tracked, as a store's users are
  db::TPgConnection writer(nullptr);
  PgBench().Configure(writer);
  int64_t round = 0;
  for (auto _ : state) {
    change(writer, ++round);
    if (!reader.Connection.AwaitAnnouncement(60000)) {
      state.SkipWithError("no announcement arrived");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    reader.Table.Refresh();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
  }
  state.counters["rows"] = reader.Table.GetRecordCount();
}

void PgCatchUpOneChangedRow(benchmark::State& state) {
  PgTimeCatchUp(state, [](db::TPgConnection& writer, int64_t round) {
    writer.ExecSQL("UPDATE user_grants SET permission = ?1 WHERE id = ?2",
                   {"perm" + std::to_string(round), round % kGrants + 1});
  });
}

void PgCatchUpOtherTableChanged(benchmark::State& state) {
  PgTimeCatchUp(state, [](db::TPgConnection& writer, int64_t) {
    writer.ExecSQL("UPDATE users SET access_count = access_count + 1");
  });
}

void PgCatchUpWholeTableChanged(benchmark::State& state) {
  PgTimeCatchUp(state, [](db::TPgConnection& writer, int64_t round) {
    writer.ExecSQL("UPDATE user_grants SET permission = permission || ?1",
                   {std::to_string(round % 10)});
  });
}

void RegisterPgBenchmarks() {
  if (!db::testing::PgDatabase::Available()) {
    std::printf("PostgreSQL: skipped, IWSEC_PG names no server (see scripts/with-postgres)\n");
    return;
  }
  benchmark::RegisterBenchmark("PgOpenAndScan", PgOpenAndScan)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("PgLocateKey", PgLocateKey)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("PgAppendDurable", PgAppendDurable)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("PgFreshnessCheckUnchanged", PgFreshnessCheckUnchanged);
  // Counted turns: each waits for the writer's commit, which the manual time leaves out.
  benchmark::RegisterBenchmark("PgCatchUpOneChangedRow", PgCatchUpOneChangedRow)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(1000);
  benchmark::RegisterBenchmark("PgCatchUpOtherTableChanged", PgCatchUpOtherTableChanged)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(1000);
  benchmark::RegisterBenchmark("PgCatchUpWholeTableChanged", PgCatchUpWholeTableChanged)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) {
    DataSetDir() = argv[1];
  }
  RegisterPgBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
