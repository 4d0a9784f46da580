// The store as committed at the moment of a question, asked directly instead of through the bound
// data sets: a page's data set may hold rows read before another session's change, or a record
// being typed. The security manager asks it when the answer must be the store's own; a host
// gives the manager one with the store (BindDefaultStore gives one on the SQLite connection).
#pragma once

#include <string>

namespace core {

// The tables whose rows others name: grants and memberships refer to them.
enum class TStoreTable { Users, Groups, Permissions };

class TCommittedStore {
 public:
  TCommittedStore() = default;
  TCommittedStore(const TCommittedStore&) = delete;
  TCommittedStore& operator=(const TCommittedStore&) = delete;
  virtual ~TCommittedStore() = default;

  // Whether `table` holds a row whose name is exactly `name`.
  virtual bool HasName(TStoreTable table, const std::string& name) = 0;
};

}  // namespace core
