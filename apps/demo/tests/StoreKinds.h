// The demo's store of either kind for one test: a SQLite file in a folder of its own, or a
// database of its own on the test PostgreSQL server (the PostgreSQL kind skips without one).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/demo/Storage.h"
#include "apps/demo/tests/TempDir.h"
#include "platform/db/testing/PgDatabase.h"

namespace demo::testing {

enum class StoreKind { SQLite, PostgreSQL };

std::string KindName(StoreKind kind);
bool KindAvailable(StoreKind kind);
inline constexpr const char* kNoPgServer =
    "no PostgreSQL server (IWSEC_PG; scripts/with-postgres starts one)";

// Both kinds, to instantiate a suite over.
inline auto AllKinds() {
  return ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL);
}
inline std::string KindParamName(const ::testing::TestParamInfo<StoreKind>& row) {
  return KindName(row.param);
}

class KindStore {
 public:
  explicit KindStore(StoreKind kind);
  // The storage every call of the test shares.
  DemoStorage& Storage() { return *FStorage; }
  // Another storage on the same store, as another process or start of the demo has.
  std::unique_ptr<DemoStorage> NewStorage() const;
  // The number `sql` (a SELECT COUNT(*)) counts, with `params` bound to ?1, ?2, ...
  int Count(const std::string& sql, const std::vector<rtl::Variant>& params = {});
  // Whether the store has any of the demo's tables.
  bool HasTables();

 private:
  StoreKind FKind;
  TempDir FFolder;
  std::optional<db::testing::PgDatabase> FDatabase;
  std::string FConnectionString;
  std::string FPasswordFile;
  std::unique_ptr<DemoStorage> FStorage;
};

// Whether `password` signs `user` in on `storage`'s store, through the default layout's data sets.
bool SignsIn(DemoStorage& storage, const std::string& user, const std::string& password);

}  // namespace demo::testing
