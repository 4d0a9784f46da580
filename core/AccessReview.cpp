// The store gives the paths ordered by user, permission and group, so each holding is a run of
// consecutive paths and the review a single pass beside the ordered users.
#include "core/AccessReview.h"

#include <cstddef>

namespace core {
namespace {

// Adds `path` to `holdings`, to the last holding when it is the same `name`.
void Add(std::vector<THolding>& holdings, const std::string& name, const TAccessPath& path) {
  if (holdings.empty() || holdings.back().Name != name) {
    holdings.push_back(THolding{name, false, {}});
  }
  THolding& holding = holdings.back();
  if (path.Group.empty()) {
    holding.Own = true;
  } else {
    holding.Groups.push_back(path.Group);
  }
}

}  // namespace

std::vector<THolding> EffectivePermissionsOf(TCommittedStore& store, const std::string& user) {
  std::vector<THolding> holdings;
  store.ForEachAccessPath(TAccessOf::User, user,
                          [&](const TAccessPath& path) { Add(holdings, path.Permission, path); });
  return holdings;
}

std::vector<THolding> HoldersOf(TCommittedStore& store, const std::string& permission) {
  std::vector<THolding> holdings;
  store.ForEachAccessPath(TAccessOf::Permission, permission,
                          [&](const TAccessPath& path) { Add(holdings, path.User, path); });
  return holdings;
}

void ForEachUserReview(
    TCommittedStore& store,
    const std::function<void(const TUserActivity&, const std::vector<THolding>&)>& user) {
  std::vector<TUserActivity> users;
  store.ForEachUser([&](const TUserActivity& row) { users.push_back(row); });
  size_t next = 0;
  const std::vector<THolding> none;
  // Reports the users before `name` that hold nothing.
  const auto reportUpTo = [&](const std::string& name) {
    for (; next < users.size() && users[next].Name < name; ++next) {
      user(users[next], none);
    }
  };
  std::vector<THolding> holdings;
  std::string holder;
  const auto reportHolder = [&] {
    reportUpTo(holder);
    if (next < users.size() && users[next].Name == holder) {
      user(users[next++], holdings);
    } else {
      user(TUserActivity{holder, {}, false, 0, {}}, holdings);
    }
    holdings.clear();
  };
  store.ForEachAccessPath(TAccessOf::Everyone, {}, [&](const TAccessPath& path) {
    if (!holdings.empty() && path.User != holder) {
      reportHolder();
    }
    holder = path.User;
    Add(holdings, path.Permission, path);
  });
  if (!holdings.empty()) {
    reportHolder();
  }
  for (; next < users.size(); ++next) {
    user(users[next], none);
  }
}

}  // namespace core
