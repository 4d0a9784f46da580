// The demo's store (a SQLite file, or a PostgreSQL database: Storage.h): created with the default
// layout and the audit table on first start, and filled either with the sample data or with a data
// set of CSV files (--import). Either way the administrator `admin` is added in the group
// Administrators, which holds the permission kSecurityAdministration that the main page asks for
// before it offers the security settings. The administrator's password is never built in: it comes
// from the caller (the environment) or is generated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"

namespace demo {

class DemoStorage;

inline constexpr const char* kAdministrator = "admin";
inline constexpr const char* kAdministratorsGroup = "Administrators";
inline constexpr const char* kSecurityAdministration = "Security administration";

// The store's file in the data folder.
std::string StorePath(const std::string& dataDir);

// Adds the sample users, groups, permissions, grants and memberships listed in the README.
// Sample users have no password, so only the administrator can sign in until one is set.
void SeedSampleData(db::TConnection& connection);

// Rows read by ImportDataSet, per file.
struct ImportCounts {
  size_t Users = 0;
  size_t Groups = 0;
  size_t Permissions = 0;
  size_t UserGrants = 0;
  size_t GroupGrants = 0;
  size_t Memberships = 0;
};

// Loads users.csv, groups.csv, permissions.csv, user_grants.csv, group_grants.csv and
// memberships.csv from `dir` (each with its header line). Imported users are enabled and have no
// password. Raises DemoError naming the file and line of the first row that does not fit,
// including a second row with a name already taken. Runs inside the caller's transaction, which
// after an error is to be rolled back.
ImportCounts ImportDataSet(db::TConnection& connection, const std::string& dir);

// Adds the administrator with `password` (hashed), the group Administrators with its permission,
// and the membership, keeping those of the three that a data set already brought. Raises
// DemoError when a user named admin already exists.
void AddAdministrator(db::TConnection& connection, const std::string& password);

// What PrepareStore did.
struct StoreSetup {
  std::string Path;  // the store's file, or the database's connection string
  bool Created = false;
  // An older layout was upgraded, leaving out DroppedRows grants and memberships that named a
  // user, group or permission no longer there.
  bool Upgraded = false;
  int64_t DroppedRows = 0;
  // The password made for the administrator when none was given; empty otherwise.
  std::string GeneratedPassword;
  ImportCounts Imported;
};

// Opens the store of `storage`, creating it when missing (on SQLite its data folder too). A new
// store gets
// the default layout and the audit table, filled in the same transaction from `importDir` (when
// not empty) or with the sample data, and the administrator with `adminPassword`, or with a
// generated one when that is empty. An existing store keeps its rows, its layout upgraded when
// older; importing into one is refused with DemoError. Starts on one store at the same time
// create it once: the others wait for it and use it. A filling that fails leaves a store without
// tables, which the next start fills afresh; no start deletes a store file, since another start
// may have it open.
StoreSetup PrepareStore(DemoStorage& storage, const std::string& importDir,
                        const std::string& adminPassword);
// Reads the rows that the sessions' pages share once, at start, so that the first administration
// page opened does not wait for them. Nothing happens for a store whose sessions read their own.
void ReadSharedRows(DemoStorage& storage);
// PrepareStore on the SQLite file of the data folder `dataDir`.
StoreSetup PrepareStore(const std::string& dataDir, const std::string& importDir,
                        const std::string& adminPassword);

}  // namespace demo
