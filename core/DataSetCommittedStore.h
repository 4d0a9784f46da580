// The committed store of a security manager whose bound data sets are the committed state, as
// those of a store held in memory are: the manager's own when its host gave it no other. It
// answers from the data sets, leaving each one's cursor where it was, and never posts or cancels
// a record being edited or added. Whether a name is stored is looked up without moving a cursor,
// so it is answered during a post too (as the record was stored); another question that needs a
// data set holding such a record raises rtl::Exception instead, to be asked again once that record
// is posted or cancelled.
#pragma once
#pragma GCC visibility push(default)

#include <functional>

#include "core/CommittedStore.h"
#include "platform/db/DataSet.h"

namespace core {

class TzylBindary;
class TzylSecurityManager;

class TDataSetCommittedStore : public TCommittedStore {
 public:
  explicit TDataSetCommittedStore(TzylSecurityManager& manager) : FManager(manager) {}

  bool HasName(TStoreTable table, const std::string& name) override;
  std::optional<TStoredUser> FindUser(const std::string& name) override;
  bool IsEnabledUser(const std::string& name) override;
  bool RecordSignIn(const std::string& name, const std::string& renewedHash) override;
  bool StorePasswordHash(const std::string& name, const std::string& hash) override;
  std::vector<std::string> PermissionsOf(const std::string& user) override;
  std::optional<uint64_t> GrantsVersion() override;
  void ForEachAccessPath(TAccessOf of, const std::string& name,
                         const std::function<void(const TAccessPath&)>& path) override;
  void ForEachUser(const std::function<void(const TUserActivity&)>& user) override;

 private:
  // Runs `work` on the bindary's data set, opened when closed, and puts its cursor back.
  void OnDataSet(TzylBindary& bindary, const std::function<void(db::TDataSet&)>& work);
  // Edits the users row of `name` with `change` and posts it; false when there is no such user.
  bool EditUser(const std::string& name, const std::function<void(db::TDataSet&)>& change);
  // Calls `row` for each row of the bindary's table whose `column` is `value`.
  void ForEachRow(TzylBindary& bindary, const std::string& column, const std::string& value,
                  const std::function<void(db::TDataSet&)>& row);
  // The (first, second) column values of every row of the bindary's table, in order.
  std::vector<std::pair<std::string, std::string>> SortedPairs(TzylBindary& bindary,
                                                               const std::string& first,
                                                               const std::string& second);

  TzylSecurityManager& FManager;
};

}  // namespace core

#pragma GCC visibility pop
