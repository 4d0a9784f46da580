// Temporary files, raw queries and the two data-set kinds of the typed suite.
#include "platform/db/tests/TestTables.h"

#include <sqlite3.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace db::testing {

TempDir::TempDir() {
  std::random_device random;
  FPath = std::filesystem::temp_directory_path() /
          ("iwsec-db-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(FPath);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::vector<std::string> Query(const std::string& path, const std::string& sql) {
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(database);
    throw std::runtime_error("cannot open " + path);
  }
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(database);
    sqlite3_close(database);
    throw std::runtime_error(message);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row += i == 0 ? "" : "|";
      row += text == nullptr ? "null" : text;
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return rows;
}

std::string IntegrityCheck(const std::string& path) {
  return Query(path, "PRAGMA integrity_check").at(0);
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "no error";
}

void AddPeople(TDataSet& dataSet, const std::vector<Person>& people) {
  for (const Person& person : people) {
    dataSet.Append();
    dataSet.FieldByName("Id")->SetAsInteger(person.Id);
    dataSet.FieldByName("Name")->SetAsString(person.Name);
    dataSet.Post();
  }
}

std::vector<std::string> Names(TDataSet& dataSet) {
  std::vector<std::string> names;
  for (dataSet.First(); !dataSet.GetEof(); dataSet.Next()) {
    TField* name = dataSet.FieldByName("Name");
    names.push_back(name->IsNull() ? "-" : name->GetAsString());
  }
  return names;
}

void ChangeBehindTheJournal(TPgConnection& connection, const std::string& sql) {
  connection.StartTransaction();
  connection.ExecSQL("ALTER TABLE \"People\" DISABLE TRIGGER USER");
  connection.ExecSQL(sql);
  connection.ExecSQL("ALTER TABLE \"People\" ENABLE TRIGGER USER");
  connection.Commit();
}

MemKind::MemKind() : FTable(new TMemDataSet(&FOwner)) {
  TFieldDefs& defs = FTable->GetFieldDefs();
  defs.Add("Id", TFieldType::ftInteger);
  defs.Add("Name", TFieldType::ftString);
  defs.Add("Active", TFieldType::ftBoolean);
  defs.Add("Born", TFieldType::ftDate);
}

SQLiteKind::SQLiteKind()
    : FPath(FDir.File("people.db")),
      FConnection(new TSQLiteConnection(&FOwner)),
      FTable(new TSQLiteTable(&FOwner)) {
  FConnection->SetDatabaseName(FPath);
  FConnection->ExecSQL(
      "CREATE TABLE People (Id INTEGER, Name VARCHAR(40), Active BOOLEAN, Born DATE)");
  FTable->SetConnection(FConnection);
  FTable->SetTableName("People");
}

PgKind::PgKind() : FConnection(new TPgConnection(&FOwner)), FTable(new TPgTable(&FOwner)) {
  if (!Available()) {
    return;
  }
  FDatabase.Configure(*FConnection);
  FConnection->ExecSQL(
      "CREATE TABLE \"People\" (row_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
      "\"Id\" INTEGER, \"Name\" VARCHAR(40), \"Active\" BOOLEAN, \"Born\" DATE)");
  FTable->SetConnection(FConnection);
  FTable->SetTableName("People");
}

}  // namespace db::testing
