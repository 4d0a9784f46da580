// A security manager on the default layout, in memory, in a SQLite file or in a PostgreSQL
// database, with the rows of core/testing at hand. The same tests run on every kind of store; a
// fixture fills its store in Prepare, which runs only when the kind is available.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"
#include "core/testing/StoreKinds.h"
#include "core/testing/StoreRows.h"
#include "core/testing/TestStores.h"

namespace core::testing {

template <class Store>
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { FStore.Bind(*FManager, *FOwner); }
  void SetUp() override {
    if (!Store::Available()) {
      GTEST_SKIP() << Store::Name << " is not available here";
    }
    Prepare();
  }
  virtual void Prepare() {}

  TzylSecurityManager& Manager() { return *FManager; }
  db::TDataSet& Users() { return *FManager->GetUserBindary()->GetDataSet(); }
  TStoreRows Rows() { return TStoreRows(*FManager); }

  Store FStore;  // declared first: its files outlive the data sets that use them
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
  TzylSecurityManager* FManager = new TzylSecurityManager(FOwner.get());
};

// The message of what `action` raises; "done" when it raises nothing.
inline std::string Outcome(const std::function<void()>& action) {
  try {
    action();
    return "done";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace core::testing
