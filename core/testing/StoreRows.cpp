// Store rows for tests.
#include "core/testing/StoreRows.h"

namespace core::testing {

db::TDataSet& TStoreRows::Table(TzylBindary& bindary) {
  db::TDataSet& dataSet = *bindary.GetDataSet();
  dataSet.Open();
  return dataSet;
}

void TStoreRows::AddRow(TzylBindary& bindary,
                        std::initializer_list<std::pair<std::string, rtl::Variant>> values) {
  db::TDataSet& dataSet = Table(bindary);
  dataSet.Append();
  for (const auto& [column, value] : values) {
    dataSet.FieldByName(column)->SetAsVariant(value);
  }
  dataSet.Post();
}

void TStoreRows::AddUser(const std::string& name, const std::string& password, bool enabled) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  AddRow(users, {{users.GetUserNameField(), name},
                 {users.GetPasswordField(), password},
                 {users.GetAccessCountField(), 0},
                 {users.GetEnabledField(), enabled}});
}

void TStoreRows::AddGroup(const std::string& name) {
  TzylGroupBindary& groups = *FManager.GetGroupBindary();
  AddRow(groups, {{groups.GetGroupNameField(), name}});
}

void TStoreRows::AddPermission(const std::string& name) {
  TzylPermissionBindary& permissions = *FManager.GetPermissionBindary();
  AddRow(permissions, {{permissions.GetPermissionField(), name}});
}

void TStoreRows::AddGrantRow(const std::string& user, const std::string& permission) {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  AddRow(grants, {{grants.GetUserNameField(), user}, {grants.GetPermissionField(), permission}});
}

void TStoreRows::AddGroupGrantRow(const std::string& group, const std::string& permission) {
  TzylGroupAccessBindary& grants = *FManager.GetGroupBindary()->GetGroupPermissions();
  AddRow(grants, {{grants.GetGroupNameField(), group}, {grants.GetPermissionField(), permission}});
}

void TStoreRows::AddMemberRow(const std::string& user, const std::string& group) {
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  AddRow(members, {{members.GetUserNameField(), user}, {members.GetGroupNameField(), group}});
}

}  // namespace core::testing
