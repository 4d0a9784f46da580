// What the committed stores share.
#include "core/CommittedStore.h"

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

}  // namespace core
