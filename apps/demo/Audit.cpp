// The audit table and its reads and writes.
#include "apps/demo/Audit.h"

namespace demo {

void CreateAuditTable(StoreFile& file) {
  file.Exec(
      "CREATE TABLE IF NOT EXISTS audit (id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
      "administrator TEXT NOT NULL, action TEXT NOT NULL, name TEXT NOT NULL)");
}

std::string AuditEntry::Line() const {
  return Time + " " + Administrator + ": " + Action + " " + Name;
}

AuditTrail::AuditTrail(const std::string& path)
    : FFile(path),
      FInsert(FFile,
              "INSERT INTO audit (at, administrator, action, name) "
              "VALUES (datetime('now'), ?1, ?2, ?3)"),
      // By id, not time: entries of the same second keep their order.
      FLatest(FFile,
              "SELECT at, administrator, action, name FROM audit ORDER BY id DESC LIMIT ?1") {}

void AuditTrail::Append(const std::string& administrator, const std::string& action,
                        const std::string& name) {
  FInsert.Bind(1, administrator);
  FInsert.Bind(2, action);
  FInsert.Bind(3, name);
  FInsert.Run();
}

std::vector<AuditEntry> AuditTrail::Latest(int count) {
  std::vector<AuditEntry> entries;
  FLatest.Bind(1, static_cast<int64_t>(count));
  while (FLatest.Next()) {
    entries.push_back({FLatest.ColumnText(0), FLatest.ColumnText(1), FLatest.ColumnText(2),
                       FLatest.ColumnText(3)});
  }
  return entries;
}

}  // namespace demo
