// Test helpers of the data layer: temporary database files, raw SQLite queries that bypass the
// data sets, a database of its own on the test PostgreSQL server, and the three data-set kinds the
// typed suite runs over, each giving a closed data set of the same people table (Id integer, Name
// string, Active Boolean, Born date).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/MemDataSet.h"
#include "platform/db/PgTable.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SQLiteTable.h"
#include "platform/db/testing/PgDatabase.h"

namespace db::testing {

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

// Runs `sql` on its own connection to `path` and gives each result row as its columns' text
// joined by '|' (NULL as "null").
std::vector<std::string> Query(const std::string& path, const std::string& sql);
// The answer of PRAGMA integrity_check ("ok" for a sound file).
std::string IntegrityCheck(const std::string& path);

// The message of the EDatabaseError that `action` raises; "no error" when it raises none.
std::string ErrorOf(const std::function<void()>& action);

// One person row of the people table.
struct Person {
  int64_t Id;
  std::string Name;
};

// Appends the people through the (open) data set's own Append and Post.
void AddPeople(TDataSet& dataSet, const std::vector<Person>& people);
// The names of all records in data-set order, walking from the first; "-" for Null.
std::vector<std::string> Names(TDataSet& dataSet);

// Runs `sql` on the people table with its journal triggers off, in one transaction: a change that
// data sets on other connections hear nothing of.
void ChangeBehindTheJournal(TPgConnection& connection, const std::string& sql);

class MemKind {
 public:
  MemKind();
  static bool Available() { return true; }
  TDataSet& DataSet() { return *FTable; }
  static constexpr const char* Name = "memory";

 private:
  rtl::TComponent FOwner{nullptr};
  TMemDataSet* FTable;
};

class SQLiteKind {
 public:
  SQLiteKind();
  static bool Available() { return true; }
  TDataSet& DataSet() { return *FTable; }
  const std::string& Path() const { return FPath; }
  TSQLiteConnection& Connection() { return *FConnection; }
  static constexpr const char* Name = "sqlite";

 private:
  TempDir FDir;
  std::string FPath;
  rtl::TComponent FOwner{nullptr};
  TSQLiteConnection* FConnection;
  TSQLiteTable* FTable;
};

class PgKind {
 public:
  PgKind();
  static bool Available() { return PgDatabase::Available(); }
  TDataSet& DataSet() { return *FTable; }
  TPgConnection& Connection() { return *FConnection; }
  const PgDatabase& Database() const { return FDatabase; }
  static constexpr const char* Name = "postgresql";

 private:
  PgDatabase FDatabase;
  rtl::TComponent FOwner{nullptr};
  TPgConnection* FConnection;
  TPgTable* FTable;
};

}  // namespace db::testing
