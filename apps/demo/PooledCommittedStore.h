// The committed store of a demo session's manager: every question borrows a connection of the
// process's store pool (DemoStorage::WithConnection) for as long as it takes and asks it through
// core's SQL committed store, so signing in, the session check and permission checks hold no
// connection of their own.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "apps/demo/Storage.h"
#include "core/CommittedStore.h"
#include "core/SecurityManager.h"

namespace demo {

class TPooledCommittedStore : public core::TCommittedStore {
 public:
  // Told the hash once the manager has stored a new password of its signed-in user.
  using TPasswordStored = std::function<void(const std::string& hash)>;

  // `manager` and `store` must outlive this (the manager owns it).
  TPooledCommittedStore(core::TzylSecurityManager& manager, DemoStorage& store,
                        TPasswordStored passwordStored = {});

  bool HasName(core::TStoreTable table, const std::string& name) override;
  std::optional<core::TStoredUser> FindUser(const std::string& name) override;
  bool RecordSignIn(const std::string& name, const std::string& renewedHash) override;
  bool StorePasswordHash(const std::string& name, const std::string& hash) override;
  std::vector<std::string> PermissionsOf(const std::string& user) override;
  bool Holds(const std::string& user, const std::string& permission) override;
  std::optional<uint64_t> GrantsVersion() override;
  void ForEachAccessPath(core::TAccessOf of, const std::string& name,
                         const std::function<void(const core::TAccessPath&)>& path) override;
  void ForEachUser(const std::function<void(const core::TUserActivity&)>& user) override;

 private:
  // Runs `question` on core's committed store over a borrowed connection.
  template <class F>
  auto Ask(F&& question);

  core::TzylSecurityManager& FManager;
  DemoStorage& FStore;
  const std::map<const core::TzylBindary*, std::string> FTables;
  const TPasswordStored FPasswordStored;
};

}  // namespace demo
