// The audit trail a host keeps of the administration page: every user and group that an
// administrator added, edited or deleted, every grant and revoke, and every membership added or
// removed; and every password a user changed (never the password), as a row of the store's audit
// table (time, the signed-in user, the action, the name). Each entry is written and read on a
// connection borrowed from the process's store pool for that statement alone.
#pragma once

#include <string>
#include <vector>

#include "apps/demo/Storage.h"

namespace demo {

// Creates the audit table when it does not exist yet.
void CreateAuditTable(db::TConnection& connection);

struct AuditEntry {
  std::string Time;  // "YYYY-MM-DD HH:MM:SS", UTC
  std::string Administrator;
  // "User added", "Group deleted", "Permission granted", "Member added", "Password changed", ...
  std::string Action;
  std::string Name;  // empty for a change of the user's own password
};

class AuditTrail {
 public:
  // Works on the audit table through connections of `store`'s pool; it must outlive the trail.
  explicit AuditTrail(DemoStorage& store) : FStore(store) {}

  // Appends one entry, stamped with the current time; durable once it returns. Raises
  // db::EDatabaseError when the store refuses it. Inside a transaction of `within`, the entry
  // joins it instead, to be committed or rolled back with the change it records (another
  // connection would wait for that transaction's write lock).
  void Append(const std::string& administrator, const std::string& action, const std::string& name,
              db::TConnection* within = nullptr);
  // The newest `count` entries (all of them for a negative count), newest first.
  std::vector<AuditEntry> Latest(int count);

 private:
  DemoStorage& FStore;
};

}  // namespace demo
