// The audit table and its reads and writes.
#include "apps/demo/Audit.h"

#include "platform/db/SqlStatement.h"

namespace demo {

void CreateAuditTable(db::TSQLiteConnection& connection) {
  connection.ExecSQL(
      "CREATE TABLE IF NOT EXISTS audit (id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
      "administrator TEXT NOT NULL, action TEXT NOT NULL, name TEXT NOT NULL)");
}

void AuditTrail::Append(const std::string& administrator, const std::string& action,
                        const std::string& name) {
  FStore.Borrow()->ExecSQL(
      "INSERT INTO audit (at, administrator, action, name) "
      "VALUES (datetime('now'), ?1, ?2, ?3)",
      {administrator, action, name});
}

std::vector<AuditEntry> AuditTrail::Latest(int count) {
  // By id, not time: entries of the same second keep their order.
  const db::TSQLiteStore::TLease connection = FStore.Borrow();
  db::SqlStatement latest(
      *connection, "SELECT at, administrator, action, name FROM audit ORDER BY id DESC LIMIT ?1");
  latest.Bind(1, count);
  std::vector<AuditEntry> entries;
  while (latest.Step()) {
    entries.push_back(
        {latest.ColumnText(0), latest.ColumnText(1), latest.ColumnText(2), latest.ColumnText(3)});
  }
  return entries;
}

}  // namespace demo
