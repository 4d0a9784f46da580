// What the committed stores share.
#include "core/CommittedStore.h"

#include <algorithm>
#include <tuple>

#include "core/SecurityManager.h"
#include "platform/rtl/Strings.h"

namespace core {

std::pair<TzylBindary*, std::string> NamesOf(TzylSecurityManager& manager, TStoreTable table) {
  switch (table) {
    case TStoreTable::Users:
      return {manager.GetUserBindary(), manager.GetUserBindary()->GetUserNameField()};
    case TStoreTable::Groups:
      return {manager.GetGroupBindary(), manager.GetGroupBindary()->GetGroupNameField()};
    case TStoreTable::Permissions:
      break;
  }
  return {manager.GetPermissionBindary(), manager.GetPermissionBindary()->GetPermissionField()};
}

std::array<TzylBindary*, 3> GrantTablesOf(TzylSecurityManager& manager) {
  return {manager.GetUserBindary()->GetUserPermissions(),
          manager.GetGroupBindary()->GetGroupPermissions(),
          manager.GetGroupBindary()->GetGroupMembershipBindary()};
}

bool IsEnabledValue(const rtl::Variant& value) {
  switch (value.VarType()) {
    case rtl::TVarType::Boolean:
      return value.AsBoolean();
    case rtl::TVarType::Integer:
      return value.AsInteger() == 1;
    case rtl::TVarType::String: {
      const std::string text = value.AsString();
      return text == "T" || rtl::SameText(text, "true") || text == "1";
    }
    default:
      return false;
  }
}

namespace {

// A pair reader with the pair it read last.
struct TPairCursor {
  explicit TPairCursor(const TPairReader& reader) : Read(reader) { Next(); }
  void Next() { Valid = Read(First, Second); }

  const TPairReader& Read;
  std::string First;
  std::string Second;
  bool Valid = false;
};

}  // namespace

void MergeAccessPaths(const TPairReader& userGrants, const TPairReader& memberships,
                      const std::map<std::string, std::vector<std::string>>& groupGrants,
                      const std::function<void(const TAccessPath&)>& path) {
  TPairCursor own(userGrants);
  TPairCursor member(memberships);
  std::vector<TAccessPath> paths;  // those of one user, then sorted
  while (own.Valid || member.Valid) {
    const std::string user =
        !member.Valid || (own.Valid && own.First < member.First) ? own.First : member.First;
    paths.clear();
    for (; own.Valid && own.First == user; own.Next()) {
      paths.push_back(TAccessPath{user, own.Second, {}});
    }
    for (; member.Valid && member.First == user; member.Next()) {
      const auto granted = groupGrants.find(member.Second);
      if (granted == groupGrants.end()) {
        continue;
      }
      for (const std::string& permission : granted->second) {
        paths.push_back(TAccessPath{user, permission, member.Second});
      }
    }
    std::sort(paths.begin(), paths.end(), [](const TAccessPath& a, const TAccessPath& b) {
      return std::tie(a.Permission, a.Group) < std::tie(b.Permission, b.Group);
    });
    for (const TAccessPath& row : paths) {
      path(row);
    }
  }
}

bool TCommittedStore::IsEnabledUser(const std::string& name) {
  const std::optional<TStoredUser> user = FindUser(name);
  return user && user->Enabled;
}

bool TCommittedStore::Holds(const std::string& user, const std::string& permission) {
  const std::vector<std::string> held = PermissionsOf(user);
  return std::find(held.begin(), held.end(), permission) != held.end();
}

}  // namespace core
