// One borrowed connection per question.
#include "apps/demo/PooledCommittedStore.h"

#include "core/DefaultStore.h"
#include "core/SqlCommittedStore.h"

namespace demo {

TPooledCommittedStore::TPooledCommittedStore(core::TzylSecurityManager& manager, DemoStorage& store,
                                             TPasswordStored passwordStored)
    : FManager(manager),
      FStore(store),
      FTables(core::DefaultTableNames(manager)),
      FPasswordStored(std::move(passwordStored)) {}

template <class F>
auto TPooledCommittedStore::Ask(F&& question) {
  return FStore.With([&](db::TConnection& connection) {
    core::TSqlCommittedStore store(FManager, connection, FTables);
    return question(store);
  });
}

bool TPooledCommittedStore::HasName(core::TStoreTable table, const std::string& name) {
  return Ask([&](core::TCommittedStore& store) { return store.HasName(table, name); });
}

std::optional<core::TStoredUser> TPooledCommittedStore::FindUser(const std::string& name) {
  return Ask([&](core::TCommittedStore& store) { return store.FindUser(name); });
}

bool TPooledCommittedStore::RecordSignIn(const std::string& name, const std::string& renewedHash) {
  return Ask([&](core::TCommittedStore& store) { return store.RecordSignIn(name, renewedHash); });
}

bool TPooledCommittedStore::StorePasswordHash(const std::string& name, const std::string& hash) {
  const bool stored =
      Ask([&](core::TCommittedStore& store) { return store.StorePasswordHash(name, hash); });
  if (stored && FPasswordStored) {
    FPasswordStored(hash);
  }
  return stored;
}

std::vector<std::string> TPooledCommittedStore::PermissionsOf(const std::string& user) {
  return Ask([&](core::TCommittedStore& store) { return store.PermissionsOf(user); });
}

bool TPooledCommittedStore::Holds(const std::string& user, const std::string& permission) {
  return Ask([&](core::TCommittedStore& store) { return store.Holds(user, permission); });
}

std::optional<uint64_t> TPooledCommittedStore::GrantsVersion() {
  return Ask([](core::TCommittedStore& store) { return store.GrantsVersion(); });
}

void TPooledCommittedStore::ForEachAccessPath(
    core::TAccessOf of, const std::string& name,
    const std::function<void(const core::TAccessPath&)>& path) {
  Ask([&](core::TCommittedStore& store) { store.ForEachAccessPath(of, name, path); });
}

void TPooledCommittedStore::ForEachUser(
    const std::function<void(const core::TUserActivity&)>& user) {
  Ask([&](core::TCommittedStore& store) { store.ForEachUser(user); });
}

}  // namespace demo
