// A security manager on the default layout, in memory or in a SQLite file, with helpers to put
// rows into its tables. The same tests run on both kinds of store.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"
#include "platform/db/SQLiteConnection.h"

namespace core::testing {

struct MemoryStore {
  static constexpr const char* Name = "Memory";
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner) {
    BindMemoryStore(manager, owner);
  }
};

struct SQLiteStore {
  static constexpr const char* Name = "SQLite";
  std::filesystem::path Path;
  db::TSQLiteConnection* Connection = nullptr;

  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner) {
    static int counter = 0;
    Path = std::filesystem::temp_directory_path() /
           ("core-store-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db");
    Connection = new db::TSQLiteConnection(&owner);
    Connection->SetDatabaseName(Path.string());
    CreateDefaultStore(*Connection);
    BindDefaultStore(manager, *Connection, owner);
  }
  ~SQLiteStore() {
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(Path.string() + suffix);
    }
  }
};

template <class Store>
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { FStore.Bind(*FManager, *FOwner); }

  TzylSecurityManager& Manager() { return *FManager; }
  db::TDataSet& Users() { return *FManager->GetUserBindary()->GetDataSet(); }
  db::TDataSet& Table(TzylBindary& bindary) {
    db::TDataSet& dataSet = *bindary.GetDataSet();
    dataSet.Open();
    return dataSet;
  }

  // Appends a row of (column, value) pairs to the bindary's table.
  void AddRow(TzylBindary& bindary,
              std::initializer_list<std::pair<const char*, rtl::Variant>> values) {
    db::TDataSet& dataSet = Table(bindary);
    dataSet.Append();
    for (const auto& [column, value] : values) {
      dataSet.FieldByName(column)->SetAsVariant(value);
    }
    dataSet.Post();
  }

  void AddUser(const std::string& name, const std::string& password = "", bool enabled = true) {
    AddRow(*FManager->GetUserBindary(),
           {{"username", name}, {"password", password}, {"access_count", 0}, {"enabled", enabled}});
  }
  void AddGroup(const std::string& name) { AddRow(*FManager->GetGroupBindary(), {{"name", name}}); }
  void AddPermission(const std::string& name) {
    AddRow(*FManager->GetPermissionBindary(), {{"name", name}});
  }

  Store FStore;  // declared first: its files outlive the data sets that use them
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
  TzylSecurityManager* FManager = new TzylSecurityManager(FOwner.get());
};

using StoreKinds = ::testing::Types<MemoryStore, SQLiteStore>;

struct StoreKindNames {
  template <class T>
  static std::string GetName(int) {
    return T::Name;
  }
};

}  // namespace core::testing
