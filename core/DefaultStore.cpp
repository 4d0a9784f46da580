// The default store's layout, written once as a table of columns and used both to create the
// tables of a database and to define the in-memory ones.
#include "core/DefaultStore.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "core/SqlCommittedStore.h"
#include "core/Transaction.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"

namespace core {
namespace {

// A foreign key on an owner's name.
struct Reference {
  const char* Table;
  const char* Column;
};

struct Column {
  const char* Name;
  const char* Declaration;  // SQL type and constraints
  db::TFieldType Type;
  std::optional<Reference> Owner;
};

struct Table {
  const char* Name;
  std::vector<Column> Columns;
  const char* Unique;  // a table constraint, or null
  // Columns with an index of their own.
  std::vector<const char*> Indexed;
  // The bindary the table's data set is bound to.
  TzylBindary* (*Bindary)(TzylSecurityManager&);
};

using FT = db::TFieldType;

const Reference kUser{"users", "username"};
const Reference kGroup{"groups", "name"};
const Reference kPermission{"permissions", "name"};

const std::vector<Table>& Layout() {
  static const std::vector<Table> tables = {
      {"users",
       {{"username", "TEXT NOT NULL UNIQUE", FT::ftString, {}},
        {"full_name", "TEXT", FT::ftString, {}},
        {"password", "TEXT", FT::ftString, {}},
        {"access_count", "INTEGER", FT::ftInteger, {}},
        {"created_date", "DATE", FT::ftDate, {}},
        {"created_time", "TIME", FT::ftTime, {}},
        {"enabled", "BOOLEAN", FT::ftBoolean, {}},
        {"last_access", "DATE", FT::ftDate, {}},
        {"last_access_time", "TIME", FT::ftTime, {}}},
       nullptr,
       {},
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetUserBindary(); }},
      {"user_grants",
       {{"username", "TEXT NOT NULL", FT::ftString, kUser},
        {"permission", "TEXT NOT NULL", FT::ftString, kPermission}},
       "UNIQUE (\"username\", \"permission\")",
       {"permission"},
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetUserBindary()->GetUserPermissions();
       }},
      {"groups",
       {{"name", "TEXT NOT NULL UNIQUE", FT::ftString, {}},
        {"description", "TEXT", FT::ftString, {}}},
       nullptr,
       {},
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetGroupBindary(); }},
      {"group_grants",
       {{"group", "TEXT NOT NULL", FT::ftString, kGroup},
        {"permission", "TEXT NOT NULL", FT::ftString, kPermission}},
       "UNIQUE (\"group\", \"permission\")",
       {"permission"},
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetGroupBindary()->GetGroupPermissions();
       }},
      {"memberships",
       {{"username", "TEXT NOT NULL", FT::ftString, kUser},
        {"group", "TEXT NOT NULL", FT::ftString, kGroup}},
       "UNIQUE (\"username\", \"group\")",
       {"group"},
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetGroupBindary()->GetGroupMembershipBindary();
       }},
      {"permissions",
       {{"name", "TEXT NOT NULL UNIQUE", FT::ftString, {}},
        {"item", "TEXT", FT::ftString, {}},
        {"action", "INTEGER", FT::ftInteger, {}},
        {"form_name", "TEXT", FT::ftString, {}}},
       nullptr,
       {},
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetPermissionBindary(); }},
  };
  return tables;
}

bool HasOwners(const Table& table) {
  return std::any_of(table.Columns.begin(), table.Columns.end(),
                     [](const Column& c) { return c.Owner.has_value(); });
}

// CREATE TABLE for `table` under the name `name`, its columns after `identity` (the row identity's
// column definition, if any).
std::string CreateStatement(const Table& table, std::string_view name,
                            const std::string& identity = {}) {
  std::string sql = "CREATE TABLE " + db::QuoteIdentifier(name) + " (" + identity;
  for (size_t i = 0; i < table.Columns.size(); ++i) {
    const Column& column = table.Columns[i];
    sql += (i > 0 ? ", " : "") + db::QuoteIdentifier(column.Name) + " " + column.Declaration;
    if (column.Owner) {
      sql += " REFERENCES " + db::QuoteIdentifier(column.Owner->Table) + " (" +
             db::QuoteIdentifier(column.Owner->Column) + ") ON DELETE CASCADE ON UPDATE CASCADE";
    }
  }
  if (table.Unique != nullptr) {
    sql += std::string(", ") + table.Unique;
  }
  return sql + ")";
}

std::string CreateIndexStatement(const Table& table, const char* column) {
  return "CREATE INDEX IF NOT EXISTS " +
         db::QuoteIdentifier(std::string(table.Name) + "_by_" + column) + " ON " +
         db::QuoteIdentifier(table.Name) + " (" + db::QuoteIdentifier(column) + ")";
}

// A table of grants or memberships that a SQLite store made before they had foreign keys.
bool IsOlderLayout(db::TSQLiteConnection& connection, const Table& table) {
  return HasOwners(table) && connection.TableExists(table.Name) &&
         connection.Query("SELECT 1 FROM pragma_foreign_key_list(?1)", {table.Name}).empty();
}

bool NeedsUpgrade(db::TSQLiteConnection& connection) {
  return std::any_of(Layout().begin(), Layout().end(),
                     [&](const Table& table) { return IsOlderLayout(connection, table); });
}

int64_t CountRows(db::TSQLiteConnection& connection, std::string_view table) {
  db::SqlStatement count(connection, "SELECT COUNT(*) FROM " + db::QuoteIdentifier(table));
  count.Step();
  return count.ColumnInt64(0);
}

// Rebuilds `table` with its foreign keys, as SQLite's way of changing a table's constraints does:
// create the new table, copy, drop the old one, rename the new one, make its indexes and
// triggers again. Rows naming an owner that is gone are left out; returns how many.
int64_t Rebuild(db::TSQLiteConnection& connection, const Table& table) {
  std::vector<std::string> dependents;
  {
    db::SqlStatement query(connection,
                           "SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND "
                           "type IN ('index', 'trigger') AND sql IS NOT NULL");
    query.Bind(1, std::string(table.Name));
    while (query.Step()) {
      dependents.push_back(query.ColumnText(0));
    }
  }
  const std::string rebuilt = std::string(table.Name) + "_rebuilt";
  connection.ExecSQL(CreateStatement(table, rebuilt));
  std::string columns;
  std::string owned;
  for (const Column& column : table.Columns) {
    const std::string name = db::QuoteIdentifier(column.Name);
    columns += (columns.empty() ? "" : ", ") + name;
    // EXISTS rather than IN: it makes SQLite scan the rows once and probe each owner's index,
    // where IN would probe the rows for every pair of owners.
    if (column.Owner) {
      owned += std::string(owned.empty() ? " WHERE " : " AND ") + "EXISTS (SELECT 1 FROM " +
               db::QuoteIdentifier(column.Owner->Table) + " AS owner WHERE owner." +
               db::QuoteIdentifier(column.Owner->Column) + " = kept." + name + ")";
    }
  }
  const std::string old = db::QuoteIdentifier(table.Name);
  // The row ids are kept, since data sets know their records by them.
  connection.ExecSQL("INSERT INTO " + db::QuoteIdentifier(rebuilt) + " (rowid, " + columns +
                     ") SELECT rowid, " + columns + " FROM " + old + " AS kept" + owned);
  const int64_t dropped = CountRows(connection, table.Name) - CountRows(connection, rebuilt);
  connection.ExecSQL("DROP TABLE " + old);
  connection.ExecSQL("ALTER TABLE " + db::QuoteIdentifier(rebuilt) + " RENAME TO " + old);
  for (const std::string& sql : dependents) {
    connection.ExecSQL(sql);
  }
  return dropped;
}

void CheckOwnersExist(db::TSQLiteConnection& connection, const Table& table) {
  db::SqlStatement check(connection, "SELECT parent FROM pragma_foreign_key_check(?1)");
  check.Bind(1, std::string(table.Name));
  if (check.Step()) {
    throw db::EDatabaseError(std::string("The upgraded table ") + table.Name + " names rows that " +
                             check.ColumnText(0) + " does not have");
  }
}

// Should even that fail, the connection closes: opening it again switches them on.
void RestoreForeignKeys(db::TSQLiteConnection& connection) {
  try {
    connection.ExecSQL("PRAGMA foreign_keys=ON");
  } catch (...) {
    connection.Close();
    throw;
  }
}

void Upgrade(db::TSQLiteConnection& connection, TDefaultStoreReport& report) {
  // Foreign keys stay off while tables are dropped and renamed, and can only be switched outside
  // a transaction; what the rebuild left is checked before it commits.
  try {
    // Inside the try: SQLite switches the flag when it prepares the statement, so even a failed
    // run of it may have switched them off.
    connection.ExecSQL("PRAGMA foreign_keys=OFF");
    InOneTransaction(connection, [&] {
      for (const Table& table : Layout()) {
        if (IsOlderLayout(connection, table)) {
          report.DroppedRows += Rebuild(connection, table);
          report.Upgraded = true;
          CheckOwnersExist(connection, table);
        }
      }
    });
  } catch (...) {
    RestoreForeignKeys(connection);
    throw;
  }
  RestoreForeignKeys(connection);
}

void Create(db::TConnection& connection, const std::function<void()>& fillNewStore,
            TDefaultStoreReport& report) {
  InOneTransaction(connection, [&] {
    connection.LockSchema();
    report.Created = std::none_of(Layout().begin(), Layout().end(), [&](const Table& table) {
      return connection.TableExists(table.Name);
    });
    // Owners first: PostgreSQL's foreign keys need the table they name.
    std::vector<const Table*> ordered;
    for (const bool owned : {false, true}) {
      for (const Table& table : Layout()) {
        if (HasOwners(table) == owned) {
          ordered.push_back(&table);
        }
      }
    }
    for (const Table* table : ordered) {
      if (!connection.TableExists(table->Name)) {
        connection.ExecSQL(CreateStatement(*table, table->Name, connection.IdentityColumn()));
      }
      for (const char* column : table->Indexed) {
        connection.ExecSQL(CreateIndexStatement(*table, column));
      }
    }
    if (report.Created && fillNewStore) {
      fillNewStore();
    }
  });
}

// Gives each table a data set made by `makeDataSet` and a data source, and binds the bindary.
void BindTables(TzylSecurityManager& manager, rtl::TComponent& owner,
                const std::function<db::TDataSet*(const Table&)>& makeDataSet) {
  for (const Table& table : Layout()) {
    auto* source = new db::TDataSource(&owner);
    source->SetDataSet(makeDataSet(table));
    table.Bindary(manager)->SetDataSource(source);
  }
}

}  // namespace

TDefaultStoreReport CreateDefaultStore(db::TConnection& connection,
                                       const std::function<void()>& fillNewStore) {
  TDefaultStoreReport report;
  // Only SQLite stores are old enough to have the older layout. A first look without the lock
  // spares every later start the switching of foreign keys.
  auto* sqlite = dynamic_cast<db::TSQLiteConnection*>(&connection);
  if (sqlite != nullptr && NeedsUpgrade(*sqlite)) {
    Upgrade(*sqlite, report);
  }
  Create(connection, fillNewStore, report);
  return report;
}

void BindDefaultStore(TzylSecurityManager& manager, db::TConnection& connection,
                      rtl::TComponent& owner) {
  BindTables(manager, owner,
             [&](const Table& table) { return connection.NewTable(&owner, table.Name); });
  manager.SetCommittedStore(
      std::make_unique<TSqlCommittedStore>(manager, connection, DefaultTableNames(manager)));
}

std::map<const TzylBindary*, std::string> DefaultTableNames(TzylSecurityManager& manager) {
  std::map<const TzylBindary*, std::string> tables;
  for (const Table& table : Layout()) {
    tables[table.Bindary(manager)] = table.Name;
  }
  return tables;
}

void BindMemoryStore(TzylSecurityManager& manager, rtl::TComponent& owner) {
  BindTables(manager, owner, [&](const Table& table) -> db::TDataSet* {
    auto* dataSet = new db::TMemDataSet(&owner);
    for (const Column& column : table.Columns) {
      dataSet->GetFieldDefs().Add(column.Name, column.Type);
    }
    return dataSet;
  });
}

}  // namespace core
