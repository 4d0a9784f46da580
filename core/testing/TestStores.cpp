// The test stores: in memory, and in a SQLite file named after the process and a counter, so
// that test binaries running side by side never share a file.
#include "core/testing/TestStores.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "core/DefaultStore.h"

namespace core::testing {

void MemoryStore::Bind(TzylSecurityManager& manager, rtl::TComponent& owner) {
  BindMemoryStore(manager, owner);
}

void SQLiteStore::Bind(TzylSecurityManager& manager, rtl::TComponent& owner) {
  static std::atomic<int> counter = 0;
  Path = std::filesystem::temp_directory_path() /
         ("core-store-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db");
  Connection = new db::TSQLiteConnection(&owner);
  Connection->SetDatabaseName(Path.string());
  CreateDefaultStore(*Connection);
  BindDefaultStore(manager, *Connection, owner);
}

void PgStore::Bind(TzylSecurityManager& manager, rtl::TComponent& owner) {
  if (!Available()) {
    return;
  }
  Connection = new db::TPgConnection(&owner);
  Database.Configure(*Connection);
  CreateDefaultStore(*Connection);
  BindDefaultStore(manager, *Connection, owner);
}

SQLiteStore::~SQLiteStore() {
  if (Path.empty()) {
    return;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(Path.string() + suffix);
  }
}

}  // namespace core::testing
