// One transaction of the store's own on a connection, shared by the store's sources.
#pragma once
#pragma GCC visibility push(default)

#include "platform/db/Connection.h"

namespace core {

// Runs `work` as one transaction holding the write lock: committed when it returns, rolled back
// when it raises.
template <class F>
void InOneTransaction(db::TConnection& connection, F&& work) {
  connection.StartTransaction();
  try {
    work();
    connection.Commit();
  } catch (...) {
    if (connection.InTransaction()) {
      connection.Rollback();
    }
    throw;
  }
}

}  // namespace core

#pragma GCC visibility pop
