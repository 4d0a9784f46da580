// What an action takes away from the store, told before the action writes anything, so that the
// security manager can refuse an action that would leave nobody able to administer the store:
// the last enabled user holding the administration permission, directly or through a group.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <utility>
#include <vector>

#include "core/CommittedStore.h"

namespace core {

struct TStoreRemoval {
  std::vector<std::string> RemovedUsers;
  std::vector<std::string> DisabledUsers;
  std::vector<std::pair<std::string, std::string>> UserGrants;   // (user, permission) revoked
  std::vector<std::pair<std::string, std::string>> GroupGrants;  // (group, permission) revoked
  std::vector<std::pair<std::string, std::string>> Memberships;  // (user, group) ended
  std::vector<std::string> Groups;
  std::vector<std::string> Permissions;
};

// The removal of one user, or of one group, with all they hold.
TStoreRemoval UserRemoval(const std::string& user);
TStoreRemoval GroupRemoval(const std::string& group);

// Whether `removal` may take a holding of `permission` away; false lets an action go on without
// asking the store who holds it.
bool Touches(const TStoreRemoval& removal, const std::string& permission);

// Every way an enabled user holds `permission`, as the store has it committed: its own grant,
// and each of its groups granted it. Grants and memberships naming what does not exist are left
// out (memory tables do not take them along with what they name).
std::vector<TAccessPath> EnabledPathsTo(TCommittedStore& store, const std::string& permission);

// The paths of `permission` that are left once `removal` is made.
std::vector<TAccessPath> PathsLeft(const std::vector<TAccessPath>& paths,
                                   const std::string& permission, const TStoreRemoval& removal);

}  // namespace core

#pragma GCC visibility pop
