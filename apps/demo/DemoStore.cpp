// Creating, seeding and importing the demo's store.
#include "apps/demo/DemoStore.h"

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

const char* const kInsertUser =
    "INSERT INTO users (username, full_name, password, access_count, created_date, created_time, "
    "enabled) VALUES (?1, ?2, ?3, 0, CURRENT_DATE, CURRENT_TIME, TRUE)";
const char* const kInsertGroup = "INSERT INTO groups (name, description) VALUES (?1, ?2)";
const char* const kInsertPermission = "INSERT INTO permissions (name) VALUES (?1)";
const char* const kInsertUserGrant =
    "INSERT INTO user_grants (username, permission) VALUES (?1, ?2)";
const char* const kInsertGroupGrant =
    "INSERT INTO group_grants (\"group\", permission) VALUES (?1, ?2)";
const char* const kInsertMembership =
    "INSERT INTO memberships (username, \"group\") VALUES (?1, ?2)";

// Runs `insert` once with `fields` bound to ?1, ?2, ...; parameters left over stay Null. Kept
// prepared: preparing per row would cost more than the insert.
void InsertRow(db::TConnection& connection, const char* insert,
               const std::vector<std::string>& fields) {
  connection.Query(insert, std::vector<rtl::Variant>(fields.begin(), fields.end()),
                   db::TPreparation::Kept);
}

void InsertRows(db::TConnection& connection, const char* sql, const TRows& rows) {
  for (const auto& row : rows) {
    InsertRow(connection, sql, row);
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

size_t ImportOne(db::TConnection& connection, const ImportFile& spec, const std::string& dir) {
  const std::string path = (fs::path(dir) / spec.Name).string();
  size_t rows = 0;
  ReadCsvFile(path, spec.Columns, [&](const std::vector<std::string>& fields) {
    try {
      InsertRow(connection, spec.Insert, fields);
    } catch (const db::ESqlError& e) {
      const std::string where = path + ", record " + std::to_string(rows + 1) + ": ";
      if (e.ViolatesForeignKey()) {
        throw DemoError(where + "it names a user, group or permission that the data set does " +
                        "not have (the files are read in the order users, groups, permissions, " +
                        "grants, memberships)");
      }
      if (e.ViolatesUniqueness()) {
        throw DemoError(where + "its name is taken already by an earlier record");
      }
      throw DemoError(where + "A write to the store failed: " + e.what());
    }
    ++rows;
  });
  return rows;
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
  InsertRows(connection,
             "INSERT INTO groups (name, description) VALUES (?1, ?2) ON CONFLICT DO NOTHING",
             {{kAdministratorsGroup, "Administer the security store"}});
  InsertRows(connection, "INSERT INTO permissions (name) VALUES (?1) ON CONFLICT DO NOTHING",
             {{kSecurityAdministration}});
  InsertRows(connection,
             "INSERT INTO group_grants (\"group\", permission) VALUES (?1, ?2) ON CONFLICT DO "
             "NOTHING",
             {{kAdministratorsGroup, kSecurityAdministration}});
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
