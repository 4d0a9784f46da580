// The SQLite data set: type mapping, stored forms, names and values that carry SQL, refused
// statements, injected faults, transactions and the connection's life.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;
using enum TFieldType;

// A database with a people table of two rows (ann, bob) and a closed data set over it.
class PeopleStore {
 public:
  PeopleStore() {
    Connection.SetDatabaseName(Path);
    Connection.ExecSQL(
        "CREATE TABLE People (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE "
        "CHECK (Name <> 'forbidden'), Born DATE, Note TEXT DEFAULT 'none');"
        "INSERT INTO People (Name) VALUES ('ann'), ('bob');"
        "CREATE TABLE Grants (Person INTEGER REFERENCES People (Id));"
        "INSERT INTO Grants VALUES (1)");
    Table.SetConnection(&Connection);
    Table.SetTableName("People");
  }
  // The table's rows as stored, read on a connection of their own.
  std::vector<std::string> Stored() const {
    return Query(Path, "SELECT Id, Name, Born, Note FROM People ORDER BY rowid");
  }
  TField& Field(const char* name) { return *Table.FieldByName(name); }

  TempDir Dir;
  std::string Path = Dir.File("store.db");
  TSQLiteConnection Connection{nullptr};
  TSQLiteTable Table{nullptr};
};

class SQLiteTest : public ::testing::Test {
 protected:
  PeopleStore FStore;
};

TEST(SQLiteTypes, DeclaredTypesMapToFieldTypes) {
  const std::pair<const char*, TFieldType> cases[] = {
      {"INTEGER", ftInteger},
      {"int", ftInteger},
      {"SMALLINT", ftInteger},
      {"BIGINT", ftLargeint},
      {"UNSIGNED BIG INT", ftLargeint},
      {"INT8", ftLargeint},
      {"BOOLEAN", ftBoolean},
      {"bool", ftBoolean},
      {"DATE", ftDate},
      {"TIME", ftTime},
      {"DATETIME", ftDateTime},
      {"TIMESTAMP", ftDateTime},
      {"VARCHAR(40)", ftString},
      {"TEXT", ftString},
      {"CHARACTER(20)", ftString},
      {"NVARCHAR(100)", ftWideString},
      {"NCHAR(55)", ftWideString},
      {"NATIONAL CHARACTER(10)", ftWideString},
      {"CLOB", ftMemo},
      {"MEMO", ftMemo},
      {"REAL", ftFloat},
      {"DOUBLE PRECISION", ftFloat},
      {"FLOAT", ftFloat},
      {"NUMERIC", ftFloat},
      {"DECIMAL(10,5)", ftFloat},
      {"BLOB", ftString},
      {"", ftString},
  };
  TempDir dir;
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(dir.File("types.db"));
  std::string columns;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(FieldTypeOfDeclaredType(cases[i].first), cases[i].second) << cases[i].first;
    columns += (i == 0 ? "c0 " : ", c" + std::to_string(i) + " ") + cases[i].first;
  }
  connection.ExecSQL("CREATE TABLE Types (" + columns + ")");
  TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName("Types");
  table.Open();
  ASSERT_EQ(table.GetFieldCount(), static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(table.GetField(static_cast<int>(i))->GetDataType(), cases[i].second)
        << "column of type " << cases[i].first;
  }
}

TEST(SQLiteTypes, ValuesAreStoredInPortableForms) {
  TempDir dir;
  const std::string path = dir.File("forms.db");
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  connection.ExecSQL(
      "CREATE TABLE Forms (Flag BOOLEAN, Day DATE, At TIME, Stamp DATETIME, Score REAL, "
      "Count INTEGER)");
  TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName("Forms");
  table.Open();
  table.Append();
  table.FieldByName("Flag")->SetAsBoolean(true);
  table.FieldByName("Day")->SetAsString("2026-01-31");
  table.FieldByName("At")->SetAsString("13:05:00.250");
  table.FieldByName("Stamp")->SetAsString("2026-01-31T13:05:00");
  table.FieldByName("Score")->SetAsFloat(2.5);
  table.FieldByName("Count")->SetAsInteger(7);
  table.Post();
  EXPECT_EQ(Query(path,
                  "SELECT typeof(Flag), Flag, typeof(Day), Day, At, Stamp, typeof(Score), Score, "
                  "typeof(Count), Count FROM Forms"),
            std::vector<std::string>{
                "integer|1|text|2026-01-31|13:05:00.250|2026-01-31T13:05:00|real|2.5|integer|7"});

  // Rows written by others in other forms still read as their fields' types.
  connection.ExecSQL(
      "INSERT INTO Forms VALUES ('True', '2026-02-01T08:00:00', '07:30:00', 46054.5, 3, '12')");
  table.Close();
  table.Open();
  table.Last();
  EXPECT_TRUE(table.FieldByName("Flag")->GetAsBoolean());
  EXPECT_EQ(table.FieldByName("Day")->GetAsString(), "2026-02-01");
  EXPECT_EQ(table.FieldByName("Stamp")->GetAsString(), "2026-02-01T12:00:00");
  EXPECT_EQ(table.FieldByName("Score")->GetAsFloat(), 3.0);
  EXPECT_EQ(table.FieldByName("Count")->GetAsInteger(), 12);

  connection.ExecSQL("INSERT INTO Forms (Count) VALUES ('many')");
  table.Close();
  EXPECT_EQ(ErrorOf([&] { table.Open(); }),
            "'many' is not a valid Integer value for field 'Count' (row 3 of "
            "table 'Forms')");
  EXPECT_FALSE(table.GetActive());
}

TEST(SQLiteNames, IdentifiersAreQuoted) {
  const std::pair<std::string, const char*> cases[] = {
      {"plain", "\"plain\""},
      {"we\"ird", "\"we\"\"ird\""},
      {"\"", "\"\"\"\""},
      {"a b; --", "\"a b; --\""},
  };
  for (const auto& [name, quoted] : cases) {
    EXPECT_EQ(QuoteIdentifier(name), quoted);
  }
  EXPECT_THROW(QuoteIdentifier(std::string("a\0b", 3)), EDatabaseError);
}

TEST(SQLiteNames, NamesAndValuesThatCarrySQLAreData) {
  TempDir dir;
  const std::string path = dir.File("hostile.db");
  const std::string tableName = "we\"ird'; DROP TABLE Keep; --";
  const std::string column = "na\"me\" -- DELETE FROM Keep";
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  connection.ExecSQL("CREATE TABLE Keep (x); INSERT INTO Keep VALUES (1)");
  connection.ExecSQL("CREATE TABLE " + QuoteIdentifier(tableName) + " (" + QuoteIdentifier(column) +
                     " TEXT, \"rowid\" INTEGER)");
  TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName(tableName);
  table.Open();
  const std::vector<std::string> values = {"'); DROP TABLE Keep; --", "\"; DELETE FROM Keep; --",
                                           "?1", std::string("nul\0inside", 10),
                                           "Robert'); DROP TABLE Students;--"};
  for (size_t i = 0; i < values.size(); ++i) {
    table.Append();
    table.FieldByName(column)->SetAsString(values[i]);
    table.FieldByName("rowid")->SetAsInteger(
        static_cast<int64_t>(100 + i));  // a column, not the key
    table.Post();
  }
  ASSERT_TRUE(table.Locate(column, values[0]));
  table.Edit();
  table.FieldByName(column)->SetAsString(values[0] + " edited");
  table.Post();
  ASSERT_TRUE(table.Locate(column, values[1]));
  table.Delete();
  table.Close();
  table.Open();
  std::vector<std::string> read;
  for (table.First(); !table.GetEof(); table.Next()) {
    read.push_back(table.FieldByName(column)->GetAsString());
  }
  EXPECT_EQ(read,
            (std::vector<std::string>{values[0] + " edited", values[2], values[3], values[4]}));
  ASSERT_TRUE(table.Locate(column, values[3]));
  EXPECT_EQ(table.FieldByName("rowid")->GetAsInteger(), 103);
  EXPECT_EQ(Query(path, "SELECT count(*) FROM Keep"), std::vector<std::string>{"1"});
}

TEST_F(SQLiteTest, InsertsGetDefaultsAndKeysAndEditsWriteOnlyWhatChanged) {
  FStore.Table.Open();
  FStore.Table.Append();
  FStore.Field("Name").SetAsString("cid");
  FStore.Table.Post();
  EXPECT_EQ(FStore.Field("Id").GetAsInteger(), 3);
  EXPECT_EQ(FStore.Field("Note").GetAsString(), "none");
  // Another writer changes ann's note; editing ann's birthday keeps that note.
  FStore.Connection.ExecSQL("UPDATE People SET Note = 'theirs' WHERE Name = 'ann'");
  ASSERT_TRUE(FStore.Table.Locate("Name", "ann"));
  FStore.Table.Edit();
  FStore.Field("Born").SetAsString("1990-01-02");
  FStore.Table.Post();
  EXPECT_EQ(FStore.Field("Note").GetAsString(), "theirs") << "the record shows what is stored";
  EXPECT_EQ(Query(FStore.Path, "PRAGMA journal_mode")[0], "wal");
  EXPECT_EQ(FStore.Stored(), (std::vector<std::string>{"1|ann|1990-01-02|theirs", "2|bob|null|none",
                                                       "3|cid|null|none"}));
}

struct Refusal {
  const char* title;
  // Brings the table into the state the refused call starts from and arranges the refusal.
  std::function<void(PeopleStore&)> prepare;
  bool deletes;  // the refused call is Delete rather than Post
  int code;      // SQLite's extended result code; 0 for the data layer's own refusal
  const char* message;
  TDataSetState state;
  const char* name;  // the Name field afterwards; null: as entered
};

TEST_F(SQLiteTest, RefusedStatementsLeaveTheRecordAsEntered) {
  std::unique_ptr<TSQLiteConnection> other;
  auto enter = [](PeopleStore& s, const char* located, const std::string& name) {
    if (located == nullptr) {
      s.Table.Append();
    } else {
      ASSERT_TRUE(s.Table.Locate("Name", located));
      s.Table.Edit();
    }
    s.Field("Name").SetAsString(name);
  };
  const Refusal cases[] = {
      {"duplicate", [&](PeopleStore& s) { enter(s, nullptr, "ann"); }, false,
       SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: People.Name", TDataSetState::dsInsert,
       "ann"},
      {"missing",
       [&](PeopleStore& s) {
         s.Table.Append();
         s.Field("Born").SetAsString("2000-01-01");
       },
       false, SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: People.Name",
       TDataSetState::dsInsert, ""},
      {"check on edit", [&](PeopleStore& s) { enter(s, "bob", "forbidden"); }, false,
       SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: Name <> 'forbidden'",
       TDataSetState::dsEdit, "forbidden"},
      {"busy",
       [&](PeopleStore& s) {
         other = std::make_unique<TSQLiteConnection>(nullptr);
         other->SetDatabaseName(s.Path);
         other->StartTransaction();
         s.Connection.SetBusyTimeout(50);
         enter(s, nullptr, "cid");
       },
       false, SQLITE_BUSY, "database is locked", TDataSetState::dsInsert, "cid"},
      {"full",
       [&](PeopleStore& s) {
         s.Connection.ExecSQL("PRAGMA max_page_count = " + Query(s.Path, "PRAGMA page_count")[0]);
         enter(s, nullptr, std::string(100000, 'x'));
       },
       false, SQLITE_FULL, "database or disk is full", TDataSetState::dsInsert, nullptr},
      {"edited elsewhere's deleted record",
       [&](PeopleStore& s) {
         enter(s, "bob", "bea");
         s.Connection.ExecSQL("DELETE FROM People WHERE Name = 'bob'");
       },
       false, 0, "Record not found or changed by another user", TDataSetState::dsEdit, "bea"},
      {"referenced by a grant", [&](PeopleStore& s) { ASSERT_TRUE(s.Table.Locate("Name", "ann")); },
       true, SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", TDataSetState::dsBrowse,
       "ann"},
      {"deleting elsewhere's deleted record",
       [&](PeopleStore& s) {
         ASSERT_TRUE(s.Table.Locate("Name", "bob"));
         s.Connection.ExecSQL("DELETE FROM People WHERE Name = 'bob'");
       },
       true, 0, "Record not found or changed by another user", TDataSetState::dsBrowse, "ann"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.title);
    PeopleStore store;
    store.Table.Open();
    c.prepare(store);
    const std::vector<std::string> stored = store.Stored();
    const std::string entered = store.Field("Name").GetAsString();
    try {
      c.deletes ? store.Table.Delete() : store.Table.Post();
      ADD_FAILURE() << "not refused";
    } catch (const ESQLiteError& e) {
      EXPECT_EQ(e.GetExtendedCode(), c.code);
      EXPECT_EQ(e.GetResultCode(), c.code & 0xFF);
      EXPECT_EQ(e.ViolatesUniqueness(), c.code == SQLITE_CONSTRAINT_UNIQUE);
      EXPECT_STREQ(e.what(), c.message);
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(c.code, 0);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(store.Table.GetState(), c.state);
    EXPECT_EQ(store.Field("Name").GetAsString(), c.name != nullptr ? c.name : entered);
    EXPECT_EQ(store.Stored(), stored);
    other.reset();
    store.Table.Cancel();
    EXPECT_EQ(IntegrityCheck(store.Path), "ok");
  }
}

TEST_F(SQLiteTest, ACorrectedRecordPostsAfterARefusal) {
  FStore.Table.Open();
  FStore.Table.Append();
  FStore.Field("Name").SetAsString("bob");
  EXPECT_THROW(FStore.Table.Post(), ESQLiteError);
  FStore.Field("Name").SetAsString("cid");
  FStore.Table.Post();
  EXPECT_EQ(FStore.Stored().back(), "3|cid|null|none");
}

// Says in its own words that a person of that name exists; lets other refusals go on.
class TSentenceListener : public TDataSetListener {
 public:
  void DataSetBeforePost(TDataSet&) override {}
  void DataSetPostRefused(TDataSet& dataSet, const EDatabaseError& refusal) override {
    ++Refusals;
    const auto* sqlite = dynamic_cast<const ESQLiteError*>(&refusal);
    if (sqlite != nullptr && sqlite->ViolatesUniqueness()) {
      throw EDatabaseError("A person named " + dataSet.FieldByName("Name")->GetAsString() +
                           " already exists.");
    }
  }
  int Refusals = 0;
};

TEST_F(SQLiteTest, AListenerPutsItsOwnErrorInPlaceOfTheStoragesRefusal) {
  TSentenceListener listener;
  FStore.Table.AddListener(listener);
  FStore.Table.Open();
  const std::pair<const char*, const char*> cases[] = {
      {"ann", "A person named ann already exists."},
      {"forbidden", "CHECK constraint failed: Name <> 'forbidden'"}};
  for (const auto& [name, message] : cases) {
    FStore.Table.Append();
    FStore.Field("Name").SetAsString(name);
    EXPECT_EQ(ErrorOf([&] { FStore.Table.Post(); }), message);
    EXPECT_EQ(FStore.Table.GetState(), TDataSetState::dsInsert);
    EXPECT_EQ(FStore.Field("Name").GetAsString(), name);
    FStore.Table.Cancel();
  }
  FStore.Table.Append();
  FStore.Field("Name").SetAsString("cid");
  FStore.Table.Post();
  EXPECT_EQ(listener.Refusals, 2) << "only the storage's refusals are heard";
  EXPECT_EQ(FStore.Stored().back(), "3|cid|null|none");
}

struct FaultCase {
  const char* name;
  std::function<void(PeopleStore&)> prepare;
  std::function<void(PeopleStore&)> act;
  // What the data set and the database look like after the act failed.
  std::function<void(PeopleStore&)> checkFailed;
};

const std::vector<std::string> kStoredBefore = {"1|ann|null|none", "2|bob|null|none"};

TEST(SQLiteFaults, EveryFailingCallGivesAnErrorAndChangesNothing) {
  const FaultCase cases[] = {
      {"connect", [](PeopleStore& s) { s.Connection.Close(); },
       [](PeopleStore& s) { s.Connection.Open(); },
       [](PeopleStore& s) { EXPECT_FALSE(s.Connection.GetConnected()); }},
      {"open", [](PeopleStore&) {}, [](PeopleStore& s) { s.Table.Open(); },
       [](PeopleStore& s) { EXPECT_FALSE(s.Table.GetActive()); }},
      {"list field names", [](PeopleStore&) {},
       [](PeopleStore& s) {
         rtl::TStringList names;
         s.Table.GetFieldNames(names);
         EXPECT_EQ(names.GetCommaText(), "Id,Name,Born,Note");
       },
       [](PeopleStore& s) { EXPECT_FALSE(s.Table.GetActive()); }},
      {"post an insert",
       [](PeopleStore& s) {
         s.Table.Open();
         s.Table.Append();
         s.Field("Name").SetAsString("cid");
       },
       [](PeopleStore& s) { s.Table.Post(); },
       [](PeopleStore& s) {
         EXPECT_EQ(s.Table.GetState(), TDataSetState::dsInsert);
         EXPECT_EQ(s.Field("Name").GetAsString(), "cid");
         EXPECT_EQ(s.Table.GetRecordCount(), 2);
       }},
      {"post an edit",
       [](PeopleStore& s) {
         s.Table.Open();
         s.Table.Edit();
         s.Field("Name").SetAsString("zoe");
       },
       [](PeopleStore& s) { s.Table.Post(); },
       [](PeopleStore& s) {
         EXPECT_EQ(s.Table.GetState(), TDataSetState::dsEdit);
         EXPECT_EQ(s.Field("Name").GetAsString(), "zoe");
       }},
      {"delete",
       [](PeopleStore& s) {
         s.Table.Open();
         s.Table.Last();
       },
       [](PeopleStore& s) { s.Table.Delete(); },
       [](PeopleStore& s) {
         EXPECT_EQ(s.Table.GetRecordCount(), 2);
         EXPECT_EQ(s.Field("Name").GetAsString(), "bob");
       }},
      {"catch up with another's change",
       [](PeopleStore& s) {
         s.Table.Open();
         Query(s.Path, "UPDATE People SET Note = 'theirs' WHERE Name = 'ann'");
       },
       [](PeopleStore& s) {
         s.Table.Refresh();
         EXPECT_EQ(s.Field("Note").GetAsString(), "theirs");
       },
       [](PeopleStore& s) {
         EXPECT_EQ(s.Table.GetState(), TDataSetState::dsBrowse);
         EXPECT_EQ(s.Field("Note").GetAsString(), "none");
       }},
      {"post, catching up with another's insert",
       [](PeopleStore& s) {
         s.Table.Open();
         s.Table.Edit();
         s.Field("Name").SetAsString("zoe");
         Query(s.Path, "INSERT INTO People (Name) VALUES ('cid')");
       },
       [](PeopleStore& s) {
         s.Table.Post();
         EXPECT_EQ(s.Table.GetRecordCount(), 3);
       },
       [](PeopleStore& s) {
         EXPECT_EQ(s.Table.GetState(), TDataSetState::dsEdit);
         EXPECT_EQ(s.Field("Name").GetAsString(), "zoe");
         EXPECT_EQ(s.Table.GetRecordCount(), 2);
       }},
  };
  for (const FaultCase& c : cases) {
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(n) + " fails");
      PeopleStore store;
      c.prepare(store);
      const std::vector<std::string> stored = store.Stored();
      store.Connection.FailNthCall(n);
      try {
        c.act(store);
        EXPECT_FALSE(store.Connection.FaultFired()) << "a failed call went unreported";
        break;
      } catch (const ESQLiteError& e) {
        ++failures;
        EXPECT_TRUE(store.Connection.FaultFired());
        EXPECT_TRUE(std::string(e.what()) == "disk I/O error" ||
                    std::string(e.what()) == "unable to open database file")
            << e.what();
      }
      c.checkFailed(store);
      EXPECT_EQ(store.Stored(), stored);
      EXPECT_EQ(IntegrityCheck(store.Path), "ok");
      store.Connection.FailNthCall(0);
      c.act(store);  // succeeds once nothing fails
      ASSERT_LT(n, 100) << "the operation never got through";
    }
    EXPECT_GT(failures, 1) << c.name << ": the countdown reached too few calls";
  }
}

TEST_F(SQLiteTest, PostsJoinTheHostsTransaction) {
  FStore.Table.Open();
  FStore.Connection.StartTransaction();
  EXPECT_TRUE(FStore.Connection.InTransaction());
  AddPeople(FStore.Table, {{10, "cid"}});
  EXPECT_EQ(FStore.Stored(), kStoredBefore) << "not committed yet";
  FStore.Connection.Rollback();
  EXPECT_FALSE(FStore.Connection.InTransaction());
  EXPECT_EQ(FStore.Stored(), kStoredBefore);
  FStore.Connection.StartTransaction();
  AddPeople(FStore.Table, {{11, "dan"}});
  FStore.Connection.Commit();
  EXPECT_EQ(FStore.Stored().back(), "11|dan|null|none");
}

TEST_F(SQLiteTest, ExecSQLBindsParametersAndRunsScripts) {
  const std::string hostile = "x'); DROP TABLE People; --";
  FStore.Connection.ExecSQL("INSERT INTO People (Name, Born) VALUES (?1, ?2)",
                            {hostile, Variant::Null()});
  EXPECT_EQ(FStore.Stored().back(), "3|" + hostile + "|null|none");
  FStore.Connection.ExecSQL("CREATE TABLE A (x); -- a comment\n CREATE TABLE B (y);");
  EXPECT_EQ(Query(FStore.Path, "SELECT name FROM sqlite_master WHERE name IN ('A', 'B')"),
            (std::vector<std::string>{"A", "B"}));
  const std::pair<std::function<void()>, const char*> errors[] = {
      {[&] { FStore.Connection.ExecSQL("DELETE FROM A WHERE x = ?1; DROP TABLE B", {1}); },
       "A statement with parameters must stand alone"},
      {[&] { FStore.Connection.ExecSQL("SELEC 1"); }, "near \"SELEC\": syntax error"},
      {[&] { FStore.Connection.ExecSQL("  ", {1}); }, "No statement to run"},
  };
  for (const auto& [run, message] : errors) {
    SCOPED_TRACE(message);
    EXPECT_EQ(ErrorOf(run), message);
  }
  EXPECT_EQ(Query(FStore.Path, "SELECT count(*) FROM sqlite_master WHERE name = 'B'")[0], "1");
}

TEST_F(SQLiteTest, MisconfigurationIsReportedClearly) {
  TSQLiteTable loose(nullptr);
  TSQLiteConnection unnamed(nullptr);
  TSQLiteConnection unreachable(nullptr);
  unreachable.SetDatabaseName("/nonexistent-dir/store.db");
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { loose.Open(); }, "The table has no Connection"},
      {[&] {
         loose.SetConnection(&FStore.Connection);
         loose.Open();
       },
       "The table has no TableName"},
      {[&] {
         loose.SetTableName("Nope");
         loose.Open();
       },
       "no such table: Nope"},
      {[&] { unnamed.Open(); }, "The connection has no DatabaseName"},
      {[&] { unreachable.Open(); }, "unable to open database file: /nonexistent-dir/store.db"},
      {[&] {
         FStore.Connection.Open();
         FStore.Connection.SetDatabaseName("other.db");
       },
       "Cannot change the database of an open connection"},
      {[&] {
         FStore.Table.Open();
         FStore.Table.SetTableName("Other");
       },
       "Cannot perform this operation on an open dataset"},
      {[&] { FStore.Table.SetConnection(nullptr); },
       "Cannot perform this operation on an open dataset"},
  };
  for (const auto& [run, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(ErrorOf(run), message);
  }
  EXPECT_EQ(FStore.Table.GetTableName(), "People");
  EXPECT_EQ(FStore.Connection.GetDatabaseName(), FStore.Path);
}

struct FileModeRow {
  const char* Name;
  mode_t Umask;
  std::optional<mode_t> Existing;  // the file's mode before the first open, when there is one
  mode_t Expected;                 // of the database, WAL and shared-memory files
};

class StoreFileModes : public ::testing::TestWithParam<FileModeRow> {
 protected:
  StoreFileModes() : FSaved(::umask(GetParam().Umask)) {}
  ~StoreFileModes() override { ::umask(FSaved); }

  static mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
  }

 private:
  mode_t FSaved;
};

TEST_P(StoreFileModes, NewFilesAreTheOwnersAloneWhateverTheUmask) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  if (GetParam().Existing) {
    std::ofstream(path).close();
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(*GetParam().Existing));
  }
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  connection.ExecSQL("CREATE TABLE t (x INTEGER)");
  connection.ExecSQL("INSERT INTO t VALUES (1)");
  // Open: the WAL and the shared memory are there.
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    EXPECT_EQ(ModeOf(file), GetParam().Expected) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StoreFileModes,
                         ::testing::Values(FileModeRow{"UsualUmask", 022, std::nullopt, 0600},
                                           FileModeRow{"NoUmask", 0, std::nullopt, 0600},
                                           FileModeRow{"AnExistingFileKeepsItsMode", 0, 0640,
                                                       0640}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(SQLiteTest, ClosingOrDestroyingTheConnectionClosesItsTables) {
  FStore.Table.Open();
  FStore.Connection.Close();
  EXPECT_FALSE(FStore.Table.GetActive());
  FStore.Table.Open();  // connects again
  EXPECT_TRUE(FStore.Connection.GetConnected());
  EXPECT_EQ(FStore.Table.GetRecordCount(), 2);

  auto connection = std::make_unique<TSQLiteConnection>(nullptr);
  connection->SetDatabaseName(FStore.Path);
  TSQLiteTable table(nullptr);
  table.SetConnection(connection.get());
  table.SetTableName("People");
  table.Open();
  connection.reset();
  EXPECT_FALSE(table.GetActive());
  EXPECT_EQ(table.GetConnection(), nullptr);
}

TEST(SQLiteStorePool, LendsAtMostItsSizeAndCleansUpAfterABorrower) {
  PeopleStore people;
  TSQLiteStore store(people.Path);
  store.SetPoolSize(2);
  std::optional<TSQLiteStore::TLease> first(store.Borrow());
  TSQLiteStore::TLease second = store.Borrow();
  EXPECT_NE(&**first, &*second);
  std::atomic<bool> lent{false};
  std::thread third([&] {
    TSQLiteStore::TLease lease = store.Borrow();
    lent = true;
    EXPECT_EQ(lease->GetStore(), &store);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(lent) << "a third lease while two are out";
  (*first)->StartTransaction();
  (*first)->ExecSQL("DELETE FROM Grants");
  TSQLiteConnection* returned = &**first;
  first.reset();
  third.join();
  EXPECT_TRUE(lent);
  TSQLiteStore::TLease again = store.Borrow();
  EXPECT_EQ(&*again, returned) << "an idle connection is lent again";
  EXPECT_FALSE(again->InTransaction()) << "the borrower's transaction was rolled back";
  EXPECT_EQ(Query(people.Path, "SELECT count(*) FROM Grants")[0], "1");

  TSQLiteTable left(nullptr);
  left.SetConnection(&*again);
  left.SetTableName("People");
  left.Open();
  { TSQLiteStore::TLease gone = std::move(again); }
  EXPECT_FALSE(left.GetActive()) << "a data set left on a lent connection is closed";
  EXPECT_EQ(left.GetConnection(), nullptr);
}

TEST(SQLiteStorePool, ConnectionsOfOneStoreShowOnesPostsAtTheNextCheck) {
  PeopleStore people;
  TSQLiteStore store(people.Path);
  TSQLiteConnection mine(nullptr);
  mine.SetStore(&store);
  EXPECT_EQ(mine.GetDatabaseName(), people.Path);
  TSQLiteTable shown(nullptr);
  shown.SetConnection(&mine);
  shown.SetTableName("People");
  shown.Open();
  {
    TSQLiteStore::TLease lease = store.Borrow();
    TSQLiteTable writer(nullptr);
    writer.SetConnection(&*lease);
    writer.SetTableName("People");
    writer.Open();
    AddPeople(writer, {{3, "cid"}});
  }
  EXPECT_EQ(shown.GetRecordCount(), 2) << "not before a check";
  shown.Refresh();
  EXPECT_EQ(Names(shown), (std::vector<std::string>{"ann", "bob", "cid"}));
  TSQLiteStore other(people.Dir.File("other.db"));
  EXPECT_EQ(ErrorOf([&] {
              TSQLiteConnection stranger(nullptr);
              stranger.SetDatabaseName(people.Path);
              stranger.SetStore(&other);
            }),
            "The store is of another database: " + people.Dir.File("other.db"));
}

}  // namespace
}  // namespace db::testing
