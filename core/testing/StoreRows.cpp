// Store rows for tests.
#include "core/testing/StoreRows.h"

#include <optional>

namespace core::testing {

db::TDataSet& TStoreRows::Table(TzylBindary& bindary) {
  db::TDataSet& dataSet = *bindary.GetDataSet();
  dataSet.Open();
  return dataSet;
}

TStoreRows TStoreRows::Unchecked() const {
  TStoreRows rows(FManager);
  rows.FUnchecked = true;
  return rows;
}

namespace {

// Takes a bindary's data source away for its lifetime, so that the manager stops listening to
// the data set, and gives it back.
class TUnbound {
 public:
  explicit TUnbound(TzylBindary& bindary) : FBindary(bindary), FSource(bindary.GetDataSource()) {
    FBindary.SetDataSource(nullptr);
  }
  ~TUnbound() { FBindary.SetDataSource(FSource); }
  TUnbound(const TUnbound&) = delete;
  TUnbound& operator=(const TUnbound&) = delete;

 private:
  TzylBindary& FBindary;
  db::TDataSource* FSource;
};

}  // namespace

void TStoreRows::AddRow(TzylBindary& bindary,
                        std::initializer_list<std::pair<std::string, rtl::Variant>> values) const {
  db::TDataSet& dataSet = Table(bindary);
  std::optional<TUnbound> unbound;
  if (FUnchecked) {
    unbound.emplace(bindary);
  }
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

std::vector<std::string> TStoreRows::PermissionLines() const {
  return PermissionLines(*FManager.GetPermissionBindary()->GetDataSet());
}

std::vector<std::string> TStoreRows::PermissionLines(db::TDataSet& table) const {
  const TzylPermissionBindary& bindary = *FManager.GetPermissionBindary();
  std::vector<std::string> lines;
  table.Open();
  for (table.First(); !table.GetEof(); table.Next()) {
    auto text = [&](const std::string& column) { return table.FieldByName(column)->GetAsString(); };
    lines.push_back(text(bindary.GetPermissionField()) + "|" + text(bindary.GetItemField()) + "|" +
                    text(bindary.GetActionField()) + "|" + text(bindary.GetFormNameField()));
  }
  return lines;
}

}  // namespace core::testing
