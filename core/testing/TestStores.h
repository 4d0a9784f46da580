// The two kinds of store a test binds a security manager to, both on the default layout: in
// memory, and in a SQLite file of its own that is removed again with the store. Each kind has a
// Name, for the names of typed tests.
#pragma once

#include <filesystem>

#include "core/SecurityManager.h"
#include "platform/db/SQLiteConnection.h"

namespace core::testing {

struct MemoryStore {
  static constexpr const char* Name = "Memory";
  // Creates the six in-memory tables, owned by `owner`, and binds the manager to them.
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner);
};

struct SQLiteStore {
  static constexpr const char* Name = "SQLite";
  // Creates the default layout in a new file in the temporary folder and binds the manager to it
  // through a connection owned by `owner`.
  void Bind(TzylSecurityManager& manager, rtl::TComponent& owner);
  // Removes the file with its journal; the connection may still be open.
  ~SQLiteStore();

  std::filesystem::path Path;
  db::TSQLiteConnection* Connection = nullptr;  // owned by the owner given to Bind
};

}  // namespace core::testing
