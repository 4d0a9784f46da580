// Creating, seeding and importing the demo's store.
#include "apps/demo/DemoStore.h"

#include <filesystem>
#include <vector>

#include "apps/demo/Audit.h"
#include "apps/demo/Csv.h"
#include "apps/demo/DemoError.h"
#include "core/DefaultStore.h"
#include "core/Passwords.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/web/Random.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

using TRows = std::vector<std::vector<std::string>>;

const char* const kInsertUser =
    "INSERT INTO users (username, full_name, password, access_count, created_date, created_time, "
    "enabled) VALUES (?1, ?2, ?3, 0, date('now'), time('now'), 1)";
const char* const kInsertGroup = "INSERT INTO groups (name, description) VALUES (?1, ?2)";
const char* const kInsertPermission = "INSERT INTO permissions (name) VALUES (?1)";
const char* const kInsertUserGrant =
    "INSERT INTO user_grants (username, permission) VALUES (?1, ?2)";
const char* const kInsertGroupGrant =
    "INSERT INTO group_grants (\"group\", permission) VALUES (?1, ?2)";
const char* const kInsertMembership =
    "INSERT INTO memberships (username, \"group\") VALUES (?1, ?2)";

// Binds each row's fields to ?1, ?2, ... and runs the statement once per row.
void InsertRows(StoreFile& file, const char* sql, const TRows& rows) {
  Statement insert(file, sql);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      insert.Bind(static_cast<int>(i) + 1, row[i]);
    }
    insert.Run();
  }
}

struct ImportFile {
  const char* Name;
  std::vector<std::string> Columns;
  const char* Insert;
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

size_t ImportOne(StoreFile& file, const ImportFile& spec, const std::string& dir) {
  const std::string path = (fs::path(dir) / spec.Name).string();
  Statement insert(file, spec.Insert);
  size_t rows = 0;
  ReadCsvFile(path, spec.Columns, [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      insert.Bind(static_cast<int>(i) + 1, fields[i]);
    }
    try {
      insert.Run();
    } catch (const DemoError& e) {
      throw DemoError(path + ", record " + std::to_string(rows + 1) + ": " + e.what());
    }
    ++rows;
  });
  return rows;
}

bool HasUser(StoreFile& file, const std::string& name) {
  Statement query(file, "SELECT 1 FROM users WHERE username = ?1");
  query.Bind(1, name);
  const bool found = query.Next();
  query.Reset();
  return found;
}

void RemoveStoreFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::remove(path + suffix, ignored);
  }
}

}  // namespace

std::string StorePath(const std::string& dataDir) {
  return (fs::path(dataDir) / "security.db").string();
}

void CreateStoreLayout(const std::string& path) {
  db::TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  core::CreateDefaultStore(connection);
  connection.Close();
  StoreFile file(path);
  CreateAuditTable(file);
}

void SeedSampleData(StoreFile& file) {
  // Two fields a row: the password (?3) stays NULL.
  InsertRows(file, kInsertUser,
             {{"alice", "Alice Archer"},
              {"bob", "Bob Baker"},
              {"carol", "Carol Clark"},
              {"dave", "Dave Dawson"}});
  file.Exec("UPDATE users SET enabled = 0 WHERE username = 'dave'");
  InsertRows(file, kInsertGroup,
             {{"Editors", "Write and read the documents"}, {"Readers", "Read the documents"}});
  InsertRows(file, kInsertPermission,
             {{"Read documents"}, {"Edit documents"}, {"Publish documents"}});
  InsertRows(file, kInsertGroupGrant,
             {{"Editors", "Edit documents"},
              {"Editors", "Read documents"},
              {"Readers", "Read documents"}});
  InsertRows(file, kInsertUserGrant, {{"alice", "Publish documents"}, {"dave", "Read documents"}});
  InsertRows(
      file, kInsertMembership,
      {{"alice", "Editors"}, {"bob", "Readers"}, {"carol", "Readers"}, {"carol", "Editors"}});
}

ImportCounts ImportDataSet(StoreFile& file, const std::string& dir) {
  ImportCounts counts;
  for (const ImportFile& spec : ImportFiles()) {
    counts.*spec.Count = ImportOne(file, spec, dir);
  }
  return counts;
}

void AddAdministrator(StoreFile& file, const std::string& password) {
  if (HasUser(file, kAdministrator)) {
    throw DemoError(std::string("The data set's users.csv already has a user named ") +
                    kAdministrator + "; the demo adds its administrator under that name");
  }
  Statement user(file, kInsertUser);
  user.Bind(1, kAdministrator);
  user.Bind(2, "Administrator");
  user.Bind(3, core::HashPassword(password));
  user.Run();
  // A data set may bring the group, the permission or the grant already.
  InsertRows(file, "INSERT OR IGNORE INTO groups (name, description) VALUES (?1, ?2)",
             {{kAdministratorsGroup, "Administer the security store"}});
  InsertRows(file, "INSERT OR IGNORE INTO permissions (name) VALUES (?1)",
             {{kSecurityAdministration}});
  InsertRows(file, "INSERT OR IGNORE INTO group_grants (\"group\", permission) VALUES (?1, ?2)",
             {{kAdministratorsGroup, kSecurityAdministration}});
  InsertRows(file, kInsertMembership, {{kAdministrator, kAdministratorsGroup}});
}

StoreSetup PrepareStore(const std::string& dataDir, const std::string& importDir,
                        const std::string& adminPassword) {
  StoreSetup setup;
  setup.Path = StorePath(dataDir);
  std::error_code error;
  fs::create_directories(dataDir, error);
  if (error) {
    throw DemoError("Cannot create the data folder " + dataDir + ": " + error.message());
  }
  if (fs::exists(setup.Path)) {
    if (!importDir.empty()) {
      throw DemoError(setup.Path + " exists already; --import fills a new store, so choose a " +
                      "data folder without one (--data DIR)");
    }
    return setup;
  }
  const std::string password = adminPassword.empty() ? web::RandomHex(12) : adminPassword;
  try {
    CreateStoreLayout(setup.Path);
    StoreFile file(setup.Path);
    Transaction transaction(file);
    if (importDir.empty()) {
      SeedSampleData(file);
    } else {
      setup.Imported = ImportDataSet(file, importDir);
    }
    AddAdministrator(file, password);
    transaction.Commit();
  } catch (...) {
    RemoveStoreFiles(setup.Path);
    throw;
  }
  setup.Created = true;
  if (adminPassword.empty()) {
    setup.GeneratedPassword = password;
  }
  return setup;
}

}  // namespace demo
