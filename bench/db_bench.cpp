// Figures of the data layer on the paths the security store uses most: opening and scanning a
// SQLite table of 100,000 rows with First/Next/FieldByName, locating a key in it, and appending
// 1,000 rows each as its own durable transaction, compared with a bare SQLite loop doing the same
// inserts with the same durability settings.
//
// Then how a data set learns of committed changes, over a grants table of 100,000 rows (the size
// of the L bench set's user grants; `db_bench DATA_SET_DIR` reads its user_grants.csv, otherwise
// rows of that shape are made up): what each candidate way of noticing a commit costs when
// nothing changed, what the data set's own check costs, and how long catching up takes after
// another connection changed one row, a row of another table, or every row. Last, the memory of
// the rows a store shares, of each data set and session over them, and of a newer version.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/db/SQLiteTable.h"
#include "platform/db/SqlStatement.h"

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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) {
    DataSetDir() = argv[1];
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
