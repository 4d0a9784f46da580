// The kinds of store a test binds a security manager to, all on the default layout: in memory,
// in a SQLite file of its own that is removed again with the store, and in a PostgreSQL database
// of its own on the test server (only while IWSEC_PG names one: Available). Each kind has a Name,
// for the names of typed tests.
#pragma once

#include <filesystem>

#include "core/SecurityManager.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/testing/PgDatabase.h"

namespace core::testing {

struct MemoryStore {
  static constexpr const char* Name = "Memory";
  static bool Available() { return true; }
  // Creates the six in-memory tables, owned by `owner`, and binds the manager to them.
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner);
};

struct SQLiteStore {
  static constexpr const char* Name = "SQLite";
  static bool Available() { return true; }
  // Creates the default layout in a new file in the temporary folder and binds the manager to it
  // through a connection owned by `owner`.
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner);
  // Removes the file with its journal; the connection may still be open.
  ~SQLiteStore();

  std::filesystem::path Path;
  db::TSQLiteConnection* Connection = nullptr;  // owned by the owner given to Bind
};

struct PgStore {
  static constexpr const char* Name = "PostgreSQL";
  static bool Available() { return db::testing::PgDatabase::Available(); }
  // Creates the default layout in the store's database and binds the manager to it through a
  // connection owned by `owner`; binds nothing without a server.
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner);

  db::testing::PgDatabase Database;
  db::TPgConnection* Connection = nullptr;  // owned by the owner given to Bind
};

}  // namespace core::testing
