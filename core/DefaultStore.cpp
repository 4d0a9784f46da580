// The default store's layout, written once as a table of columns and used both to create the
// SQLite tables and to define the in-memory ones.
#include "core/DefaultStore.h"

#include <functional>

#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/SQLiteTable.h"

namespace core {
namespace {

struct Column {
  const char* Name;
  const char* Declaration;  // SQL type and constraints
  db::TFieldType Type;
};

struct Table {
  const char* Name;
  std::vector<Column> Columns;
  const char* Unique;  // a table constraint, or null
  // The bindary the table's data set is bound to.
  TzylBindary* (*Bindary)(TzylSecurityManager&);
};

using FT = db::TFieldType;

const std::vector<Table>& Layout() {
  static const std::vector<Table> tables = {
      {"users",
       {{"username", "TEXT NOT NULL UNIQUE", FT::ftString},
        {"full_name", "TEXT", FT::ftString},
        {"password", "TEXT", FT::ftString},
        {"access_count", "INTEGER", FT::ftInteger},
        {"created_date", "DATE", FT::ftDate},
        {"created_time", "TIME", FT::ftTime},
        {"enabled", "BOOLEAN", FT::ftBoolean},
        {"last_access", "DATE", FT::ftDate},
        {"last_access_time", "TIME", FT::ftTime}},
       nullptr,
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetUserBindary(); }},
      {"user_grants",
       {{"username", "TEXT NOT NULL", FT::ftString}, {"permission", "TEXT NOT NULL", FT::ftString}},
       "UNIQUE (\"username\", \"permission\")",
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetUserBindary()->GetUserPermissions();
       }},
      {"groups",
       {{"name", "TEXT NOT NULL UNIQUE", FT::ftString}, {"description", "TEXT", FT::ftString}},
       nullptr,
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetGroupBindary(); }},
      {"group_grants",
       {{"group", "TEXT NOT NULL", FT::ftString}, {"permission", "TEXT NOT NULL", FT::ftString}},
       "UNIQUE (\"group\", \"permission\")",
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetGroupBindary()->GetGroupPermissions();
       }},
      {"memberships",
       {{"username", "TEXT NOT NULL", FT::ftString}, {"group", "TEXT NOT NULL", FT::ftString}},
       "UNIQUE (\"username\", \"group\")",
       [](TzylSecurityManager& m) -> TzylBindary* {
         return m.GetGroupBindary()->GetGroupMembershipBindary();
       }},
      {"permissions",
       {{"name", "TEXT NOT NULL UNIQUE", FT::ftString},
        {"item", "TEXT", FT::ftString},
        {"action", "INTEGER", FT::ftInteger},
        {"form_name", "TEXT", FT::ftString}},
       nullptr,
       [](TzylSecurityManager& m) -> TzylBindary* { return m.GetPermissionBindary(); }},
  };
  return tables;
}

std::string CreateStatement(const Table& table) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + db::QuoteIdentifier(table.Name) + " (";
  for (size_t i = 0; i < table.Columns.size(); ++i) {
    sql += (i > 0 ? ", " : "") + db::QuoteIdentifier(table.Columns[i].Name) + " " +
           table.Columns[i].Declaration;
  }
  if (table.Unique != nullptr) {
    sql += std::string(", ") + table.Unique;
  }
  return sql + ")";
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

void CreateDefaultStore(db::TSQLiteConnection& connection) {
  connection.StartTransaction();
  try {
    for (const Table& table : Layout()) {
      connection.ExecSQL(CreateStatement(table));
    }
    connection.Commit();
  } catch (...) {
    connection.Rollback();
    throw;
  }
}

void BindDefaultStore(TzylSecurityManager& manager, db::TSQLiteConnection& connection,
                      rtl::TComponent& owner) {
  BindTables(manager, owner, [&](const Table& table) -> db::TDataSet* {
    auto* dataSet = new db::TSQLiteTable(&owner);
    dataSet->SetConnection(&connection);
    dataSet->SetTableName(table.Name);
    return dataSet;
  });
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
