// The audit table and its reads and writes.
#include "apps/demo/Audit.h"

#include <ctime>

namespace demo {
namespace {

// The current time in UTC, as the trail stores it.
std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[24];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace

void CreateAuditTable(db::TConnection& connection) {
  connection.ExecSQL("CREATE TABLE IF NOT EXISTS audit (" + connection.IdentityColumn() +
                     "at TEXT NOT NULL, administrator TEXT NOT NULL, action TEXT NOT NULL, "
                     "name TEXT NOT NULL)");
}

void AuditTrail::Append(const std::string& administrator, const std::string& action,
                        const std::string& name, db::TConnection* within) {
  const std::string_view insert =
      "INSERT INTO audit (at, administrator, action, name) VALUES (?1, ?2, ?3, ?4)";
  if (within != nullptr && within->InTransaction()) {
    within->ExecSQL(insert, {UtcNow(), administrator, action, name});
    return;
  }
  FStore.WithConnection([&](db::TConnection& connection) {
    connection.ExecSQL(insert, {UtcNow(), administrator, action, name});
  });
}

std::vector<AuditEntry> AuditTrail::Latest(int count) {
  // By row identity, not time: entries of the same second keep their order.
  const db::TRows rows = FStore.With([count](db::TConnection& connection) {
    // Without a bound for a negative count: not every database takes a negative LIMIT.
    const std::string all = "SELECT at, administrator, action, name FROM audit ORDER BY " +
                            connection.RowIdentity() + " DESC";
    return count < 0 ? connection.Query(all, {}) : connection.Query(all + " LIMIT ?1", {count});
  });
  std::vector<AuditEntry> entries;
  for (const std::vector<rtl::Variant>& row : rows) {
    entries.push_back({row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsString()});
  }
  return entries;
}

}  // namespace demo
