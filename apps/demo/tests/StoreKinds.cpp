// Stores of both kinds for the demo's tests.
#include "apps/demo/tests/StoreKinds.h"

#include "apps/demo/DemoStore.h"
#include "core/DefaultStore.h"

namespace demo::testing {

std::string KindName(StoreKind kind) {
  return kind == StoreKind::SQLite ? "SQLite" : "PostgreSQL";
}

bool KindAvailable(StoreKind kind) {
  return kind == StoreKind::SQLite || db::testing::PgDatabase::Available();
}

KindStore::KindStore(StoreKind kind) : FKind(kind) {
  if (kind == StoreKind::PostgreSQL) {
    FDatabase.emplace();
    db::TPgConnection configured(nullptr);
    FDatabase->Configure(configured);
    FConnectionString = configured.GetConnectionString();
    FPasswordFile = configured.GetPasswordFile();
  }
  FStorage = NewStorage();
}

std::unique_ptr<DemoStorage> KindStore::NewStorage() const {
  if (FKind == StoreKind::PostgreSQL) {
    return std::make_unique<PgStorage>(FConnectionString, FPasswordFile);
  }
  return std::make_unique<SQLiteStorage>(StorePath(FFolder.File("data")));
}

int KindStore::Count(const std::string& sql, const std::vector<rtl::Variant>& params) {
  return static_cast<int>(
      FStorage->With([&](db::TConnection& connection) { return connection.Query(sql, params); })
          .at(0)
          .at(0)
          .AsInteger());
}

bool KindStore::HasTables() {
  return FStorage->With([](db::TConnection& connection) {
    return connection.TableExists("users") || connection.TableExists("audit");
  });
}

bool SignsIn(DemoStorage& storage, const std::string& user, const std::string& password) {
  rtl::TComponent owner(nullptr);
  db::TConnection* connection = storage.NewConnection(&owner);
  auto* manager = new core::TzylSecurityManager(&owner);
  core::BindDefaultStore(*manager, *connection, owner);
  return manager->Login(user, password);
}

}  // namespace demo::testing
