// Rows written straight into a security manager's tables, through its data sets and under the
// column names its bindaries hold, so that tests set a store up without the manager's operations
// (which refuse, for instance, a grant of a permission that does not exist).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/SecurityManager.h"
#include "platform/rtl/Variant.h"

namespace core::testing {

// Passwords that keep the default password rules, for tests about something else.
inline constexpr const char* kGoodPassword = "q7Vt-m2Kx-9wLr";
inline constexpr const char* kOtherGoodPassword = "Hj4w-Rp8z-3nTq";

class TStoreRows {
 public:
  explicit TStoreRows(TzylSecurityManager& manager) : FManager(manager) {}

  // The bindary's data set, opened when it is closed.
  static db::TDataSet& Table(TzylBindary& bindary);

  // The same rows as another program would have stored them: past the manager, which then
  // neither checks their names nor hashes their passwords.
  TStoreRows Unchecked() const;

  // An enabled user who never signed in; the manager stores the hash of a non-empty password.
  void AddUser(const std::string& name, const std::string& password = "", bool enabled = true);
  void AddGroup(const std::string& name);
  void AddPermission(const std::string& name);
  // A user's grant row as it is stored, whether or not user and permission exist.
  void AddGrantRow(const std::string& user, const std::string& permission);
  // A group's grant row and a membership row, likewise as stored.
  void AddGroupGrantRow(const std::string& group, const std::string& permission);
  void AddMemberRow(const std::string& user, const std::string& group);

  // The permission table as "name|item|action|form" lines in table order, read from `table` (the
  // manager's permission data set unless given) under the permission bindary's column names;
  // the data set is left open.
  std::vector<std::string> PermissionLines() const;
  std::vector<std::string> PermissionLines(db::TDataSet& table) const;

 private:
  // Appends and posts a row of (column, value) pairs to the bindary's table.
  void AddRow(TzylBindary& bindary,
              std::initializer_list<std::pair<std::string, rtl::Variant>> values) const;

  TzylSecurityManager& FManager;
  bool FUnchecked = false;
};

}  // namespace core::testing
