// Which holdings of a permission an action leaves.
#include "core/StoreRemoval.h"

#include <algorithm>

namespace core {
namespace {

template <class T>
bool Contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool Names(const std::vector<std::pair<std::string, std::string>>& grants,
           const std::string& permission) {
  return std::any_of(grants.begin(), grants.end(),
                     [&](const auto& grant) { return grant.second == permission; });
}

}  // namespace

TStoreRemoval UserRemoval(const std::string& user) {
  TStoreRemoval removal;
  removal.RemovedUsers.push_back(user);
  return removal;
}

TStoreRemoval GroupRemoval(const std::string& group) {
  TStoreRemoval removal;
  removal.Groups.push_back(group);
  return removal;
}

bool Touches(const TStoreRemoval& removal, const std::string& permission) {
  return !removal.RemovedUsers.empty() || !removal.DisabledUsers.empty() ||
         !removal.Memberships.empty() || !removal.Groups.empty() ||
         Names(removal.UserGrants, permission) || Names(removal.GroupGrants, permission) ||
         Contains(removal.Permissions, permission);
}

std::vector<TAccessPath> EnabledPathsTo(TCommittedStore& store, const std::string& permission) {
  std::vector<TAccessPath> paths;
  if (!store.HasName(TStoreTable::Permissions, permission)) {
    return paths;
  }
  store.ForEachAccessPath(TAccessOf::Permission, permission,
                          [&](const TAccessPath& path) { paths.push_back(path); });
  std::erase_if(paths, [&](const TAccessPath& path) {
    return !store.IsEnabledUser(path.User) ||
           (!path.Group.empty() && !store.HasName(TStoreTable::Groups, path.Group));
  });
  return paths;
}

std::vector<TAccessPath> PathsLeft(const std::vector<TAccessPath>& paths,
                                   const std::string& permission, const TStoreRemoval& removal) {
  if (Contains(removal.Permissions, permission)) {
    return {};
  }
  std::vector<TAccessPath> left;
  for (const TAccessPath& path : paths) {
    const bool userGone =
        Contains(removal.RemovedUsers, path.User) || Contains(removal.DisabledUsers, path.User);
    const bool grantGone = path.Group.empty()
                               ? Contains(removal.UserGrants, {path.User, permission})
                               : Contains(removal.Memberships, {path.User, path.Group}) ||
                                     Contains(removal.Groups, path.Group) ||
                                     Contains(removal.GroupGrants, {path.Group, permission});
    if (!userGone && !grantGone) {
      left.push_back(path);
    }
  }
  return left;
}

}  // namespace core
