// Which store a connection's data sets share rows through: the host's, which must outlive the
// connection, or one the connection makes for itself, which shares nothing beyond it. Both kinds
// of connection hold one; a store names its database by `Database` (a file's path, a connection
// string).
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>

#include "platform/db/Fields.h"

namespace db::detail {

template <class TStore, const std::string& (TStore::*Database)() const>
class StoreChoice {
 public:
  TStore* Host() const { return FHost; }
  // Raises EDatabaseError while `connected`, or for a store of another database than
  // `database`; an empty `database` becomes the store's.
  void SetHost(TStore* value, bool connected, std::string& database) {
    if (value == FHost) {
      return;
    }
    if (connected) {
      throw EDatabaseError("Cannot change the store of an open connection");
    }
    if (value != nullptr && (value->*Database)() != database && !database.empty()) {
      throw EDatabaseError("The store is of another database: " + (value->*Database)());
    }
    FHost = value;
    if (FHost != nullptr && database.empty()) {
      database = (FHost->*Database)();
    }
  }
  // The host's store, or else the connection's own for `database`.
  TStore& InUse(const std::string& database) {
    if (FHost != nullptr) {
      return *FHost;
    }
    if (FOwn == nullptr || (FOwn.get()->*Database)() != database) {
      FOwn = std::make_unique<TStore>(database);
    }
    return *FOwn;
  }

 private:
  TStore* FHost = nullptr;  // not owned
  std::unique_ptr<TStore> FOwn;
};

}  // namespace db::detail

#pragma GCC visibility pop
