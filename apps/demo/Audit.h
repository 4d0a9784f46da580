// The audit trail a host keeps of the administration page: every user and group that an
// administrator added, edited or deleted, as a row of the store's audit table (time, the signed-in
// administrator, the action, the name). Each session keeps its own trail on the shared file.
#pragma once

#include <string>
#include <vector>

#include "apps/demo/Database.h"

namespace demo {

// Creates the audit table when it does not exist yet.
void CreateAuditTable(StoreFile& file);

struct AuditEntry {
  std::string Time;  // "YYYY-MM-DD HH:MM:SS", UTC
  std::string Administrator;
  std::string Action;  // "User added", "Group deleted", ...
  std::string Name;

  // "2026-01-31 13:05:00 admin: User added bob"
  std::string Line() const;
};

class AuditTrail {
 public:
  // Opens the store file at `path`, which must hold the audit table.
  explicit AuditTrail(const std::string& path);

  // Appends one entry, stamped with the current time, durably.
  void Append(const std::string& administrator, const std::string& action, const std::string& name);
  // The newest `count` entries, newest first.
  std::vector<AuditEntry> Latest(int count);

 private:
  StoreFile FFile;
  Statement FInsert;
  Statement FLatest;
};

}  // namespace demo
