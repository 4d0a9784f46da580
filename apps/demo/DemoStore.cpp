// Creating, seeding and importing the demo's store.
#include "apps/demo/DemoStore.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "apps/demo/Audit.h"
#include "apps/demo/Csv.h"
#include "apps/demo/DemoError.h"
#include "apps/demo/Storage.h"
#include "core/DefaultStore.h"
#include "core/Passwords.h"
#include "core/SecurityManager.h"
#include "platform/web/Random.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

using TRows = std::vector<std::vector<std::string>>;

// An insert of one table: the statement up to VALUES, and the values of one row, where each ?
// stands for the row's next field (a field the row does not have is Null).
struct Insert {
  const char* Into;
  const char* Row;
};

const Insert kInsertUser{
    "INSERT INTO users (username, full_name, password, access_count, created_date, created_time, "
    "enabled) VALUES ",
    "(?, ?, ?, 0, CURRENT_DATE, CURRENT_TIME, TRUE)"};
const Insert kInsertGroup{"INSERT INTO groups (name, description) VALUES ", "(?, ?)"};
const Insert kInsertPermission{"INSERT INTO permissions (name) VALUES ", "(?)"};
const Insert kInsertUserGrant{"INSERT INTO user_grants (username, permission) VALUES ", "(?, ?)"};
const Insert kInsertGroupGrant{"INSERT INTO group_grants (\"group\", permission) VALUES ",
                               "(?, ?)"};
const Insert kInsertMembership{"INSERT INTO memberships (username, \"group\") VALUES ", "(?, ?)"};

// The parameters an import statement may bind at most, well below SQLite's limit (32,766) and
// PostgreSQL's (65,535).
constexpr size_t kParametersPerStatement = 3000;

size_t ParametersPerRow(const Insert& insert) {
  return static_cast<size_t>(std::count(insert.Row, insert.Row + std::strlen(insert.Row), '?'));
}

// The statement inserting `rows` rows, its parameters numbered ?1, ?2, ... row after row.
std::string InsertStatement(const Insert& insert, size_t rows) {
  std::string sql = insert.Into;
  size_t next = 0;
  for (size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? "" : ", ";
    for (const char* c = insert.Row; *c != '\0'; ++c) {
      sql += *c;
      if (*c == '?') {
        sql += std::to_string(++next);
      }
    }
  }
  return sql;
}

// Inserts `rows` (from `first` on) with one statement; each row's fields bound in order, Null
// for those it lacks. Kept prepared: the statements of full batches are run again and again.
void InsertRows(db::TConnection& connection, const Insert& insert,
                const TRows::const_iterator first, const TRows::const_iterator last) {
  const size_t perRow = ParametersPerRow(insert);
  std::vector<rtl::Variant> params;
  params.reserve(static_cast<size_t>(last - first) * perRow);
  for (auto row = first; row != last; ++row) {
    params.insert(params.end(), row->begin(), row->end());
    params.resize(params.size() + perRow - row->size(), rtl::Variant::Null());
  }
  connection.Query(InsertStatement(insert, static_cast<size_t>(last - first)), params,
                   db::TPreparation::Kept);
}

void InsertRows(db::TConnection& connection, const Insert& insert, const TRows& rows) {
  InsertRows(connection, insert, rows.begin(), rows.end());
}

struct ImportFile {
  const char* Name;
  std::vector<std::string> Columns;
  const Insert& Into;
  size_t ImportCounts::*Count;
};

const std::vector<ImportFile>& ImportFiles() {
  // Users before anything that names them, so that a data set reads in a natural order.
  static const std::vector<ImportFile> files = {
      {"users.csv", {"username", "full_name"}, kInsertUser, &ImportCounts::Users},
      {"groups.csv", {"name", "description"}, kInsertGroup, &ImportCounts::Groups},
      {"permissions.csv", {"name"}, kInsertPermission, &ImportCounts::Permissions},
      {"user_grants.csv", {"username", "permission"}, kInsertUserGrant, &ImportCounts::UserGrants},
      {"group_grants.csv", {"group", "permission"}, kInsertGroupGrant, &ImportCounts::GroupGrants},
      {"memberships.csv", {"username", "group"}, kInsertMembership, &ImportCounts::Memberships},
  };
  return files;
}

// The store's refusal of the record numbered `record` (from 1) of the file at `path`, as a
// person who wrote the file reads it.
DemoError RefusedRecord(const std::string& path, size_t record, const db::ESqlError& e) {
  const std::string where = path + ", record " + std::to_string(record) + ": ";
  if (e.ViolatesForeignKey()) {
    return DemoError(where + "it names a user, group or permission that the data set does " +
                     "not have (the files are read in the order users, groups, permissions, " +
                     "grants, memberships)");
  }
  if (e.ViolatesUniqueness()) {
    return DemoError(where + "its name is taken already by an earlier record");
  }
  return DemoError(where + "A write to the store failed: " + e.what());
}

// Inserts the records of the file at `path`, many in each statement: one round trip and one run
// of the table's statement triggers serve a batch instead of each row. A batch the store refuses
// is undone to the savepoint before it and inserted again row by row, to name the record at
// fault. Runs inside the import's transaction.
void InsertRecords(db::TConnection& connection, const Insert& insert, const std::string& path,
                   const TRows& records) {
  const size_t perStatement =
      std::max<size_t>(1, kParametersPerStatement / ParametersPerRow(insert));
  for (size_t first = 0; first < records.size(); first += perStatement) {
    const auto from = records.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = records.begin() +
                    static_cast<std::ptrdiff_t>(std::min(records.size(), first + perStatement));
    connection.ExecSQL("SAVEPOINT import_batch");
    try {
      InsertRows(connection, insert, from, to);
    } catch (const db::ESqlError&) {
      connection.ExecSQL("ROLLBACK TO import_batch");
      for (auto record = from; record != to; ++record) {
        try {
          InsertRows(connection, insert, record, record + 1);
        } catch (const db::ESqlError& e) {
          throw RefusedRecord(path, static_cast<size_t>(record - records.begin()) + 1, e);
        }
      }
    }
    connection.ExecSQL("RELEASE import_batch");
  }
}

size_t ImportOne(db::TConnection& connection, const ImportFile& spec, const std::string& dir) {
  const std::string path = (fs::path(dir) / spec.Name).string();
  TRows records;
  // A record the store refuses is named before a line further on that cannot be read.
  std::exception_ptr unreadable;
  try {
    ReadCsvFile(path, spec.Columns,
                [&](const std::vector<std::string>& fields) { records.push_back(fields); });
  } catch (const DemoError&) {
    unreadable = std::current_exception();
  }
  InsertRecords(connection, spec.Into, path, records);
  if (unreadable) {
    std::rethrow_exception(unreadable);
  }
  return records.size();
}

bool HasUser(db::TConnection& connection, const std::string& name) {
  return !connection.Query("SELECT 1 FROM users WHERE username = ?1", {name}).empty();
}

}  // namespace

std::string StorePath(const std::string& dataDir) {
  return (fs::path(dataDir) / "security.db").string();
}

void SeedSampleData(db::TConnection& connection) {
  // Two fields a row: the password (?3) stays NULL.
  InsertRows(connection, kInsertUser,
             {{"alice", "Alice Archer"},
              {"bob", "Bob Baker"},
              {"carol", "Carol Clark"},
              {"dave", "Dave Dawson"}});
  connection.ExecSQL("UPDATE users SET enabled = FALSE WHERE username = ?1", {"dave"});
  InsertRows(connection, kInsertGroup,
             {{"Editors", "Write and read the documents"}, {"Readers", "Read the documents"}});
  InsertRows(connection, kInsertPermission,
             {{"Read documents"}, {"Edit documents"}, {"Publish documents"}});
  InsertRows(connection, kInsertGroupGrant,
             {{"Editors", "Edit documents"},
              {"Editors", "Read documents"},
              {"Readers", "Read documents"}});
  InsertRows(connection, kInsertUserGrant,
             {{"alice", "Publish documents"}, {"dave", "Read documents"}});
  InsertRows(
      connection, kInsertMembership,
      {{"alice", "Editors"}, {"bob", "Readers"}, {"carol", "Readers"}, {"carol", "Editors"}});
}

ImportCounts ImportDataSet(db::TConnection& connection, const std::string& dir) {
  ImportCounts counts;
  for (const ImportFile& spec : ImportFiles()) {
    counts.*spec.Count = ImportOne(connection, spec, dir);
  }
  return counts;
}

void AddAdministrator(db::TConnection& connection, const std::string& password) {
  if (HasUser(connection, kAdministrator)) {
    throw DemoError(std::string("The data set's users.csv already has a user named ") +
                    kAdministrator + "; the demo adds its administrator under that name");
  }
  InsertRows(connection, kInsertUser,
             {{kAdministrator, "Administrator", core::HashPassword(password)}});
  // A data set may bring the group, the permission or the grant already.
  connection.ExecSQL(
      "INSERT INTO groups (name, description) VALUES (?1, ?2) ON CONFLICT DO NOTHING",
      {kAdministratorsGroup, "Administer the security store"});
  connection.ExecSQL("INSERT INTO permissions (name) VALUES (?1) ON CONFLICT DO NOTHING",
                     {kSecurityAdministration});
  connection.ExecSQL(
      "INSERT INTO group_grants (\"group\", permission) VALUES (?1, ?2) ON CONFLICT DO NOTHING",
      {kAdministratorsGroup, kSecurityAdministration});
  InsertRows(connection, kInsertMembership, {{kAdministrator, kAdministratorsGroup}});
}

StoreSetup PrepareStore(DemoStorage& storage, const std::string& importDir,
                        const std::string& adminPassword) {
  StoreSetup setup;
  setup.Path = storage.Describe();
  const std::string password = adminPassword.empty() ? web::RandomHex(12) : adminPassword;
  const std::unique_ptr<db::TConnection> connection = storage.SetupConnection();
  const core::TDefaultStoreReport report = core::CreateDefaultStore(*connection, [&] {
    CreateAuditTable(*connection);
    if (importDir.empty()) {
      SeedSampleData(*connection);
    } else {
      setup.Imported = ImportDataSet(*connection, importDir);
    }
    AddAdministrator(*connection, password);
  });
  setup.Created = report.Created;
  setup.Upgraded = report.Upgraded;
  setup.DroppedRows = report.DroppedRows;
  if (!setup.Created && !importDir.empty()) {
    throw DemoError(setup.Path + " has a store already; --import fills a new store, so choose " +
                    storage.NewStoreHint());
  }
  if (setup.Created && adminPassword.empty()) {
    setup.GeneratedPassword = password;
  }
  return setup;
}

void ReadSharedRows(DemoStorage& storage) {
  if (!storage.SharesRows()) {
    return;
  }
  rtl::TComponent owner(nullptr);
  auto* manager = new core::TzylSecurityManager(&owner);
  core::BindDefaultStore(*manager, *storage.NewConnection(&owner), owner);
  for (const auto& bound : manager->Bindaries()) {
    bound.second->GetDataSet()->Open();
  }
}

StoreSetup PrepareStore(const std::string& dataDir, const std::string& importDir,
                        const std::string& adminPassword) {
  SQLiteStorage storage(StorePath(dataDir));
  return PrepareStore(storage, importDir, adminPassword);
}

}  // namespace demo
