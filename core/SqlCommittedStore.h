// The committed store of a security manager's tables in a database, SQLite or PostgreSQL: every
// question one statement on a connection, under the table names it is given and the
// column names the manager's bindaries hold at the time of the question. The answers are the
// database's as committed (and as the connection's own open transaction, if any, left it); the
// data sets bound to the manager are never read or moved, so a user removed or a grant revoked
// through another machine of a shared store holds at the next question. The grants' version is
// the sum of the data layer's committed versions of the two grant tables and the memberships
// (TConnection::CommittedVersions): next to nothing on SQLite while nothing was committed. On
// PostgreSQL, where it would be a round trip of its own, there is none: each permission check
// asks for its grant instead.
#pragma once
#pragma GCC visibility push(default)

#include <map>
#include <string>

#include "core/CommittedStore.h"
#include "platform/db/Connection.h"
#include "platform/rtl/ComponentRef.h"

namespace core {

class TzylBindary;
class TzylSecurityManager;

class TSqlCommittedStore : public rtl::TComponent, public TCommittedStore {
  RTL_CLASS(TSqlCommittedStore)

 public:
  // `tables` names the table of each of the manager's six bindaries. `connection` is not owned:
  // once it is gone, every question raises rtl::Exception.
  TSqlCommittedStore(TzylSecurityManager& manager, db::TConnection& connection,
                     std::map<const TzylBindary*, std::string> tables);

  bool HasName(TStoreTable table, const std::string& name) override;
  std::optional<TStoredUser> FindUser(const std::string& name) override;
  bool RecordSignIn(const std::string& name, const std::string& renewedHash) override;
  bool StorePasswordHash(const std::string& name, const std::string& hash) override;
  std::vector<std::string> PermissionsOf(const std::string& user) override;
  // One statement that looks up the one grant, so the first check after a change costs a
  // look-up rather than reading every permission the user holds.
  bool Holds(const std::string& user, const std::string& permission) override;
  std::optional<uint64_t> GrantsVersion() override;
  void ForEachAccessPath(TAccessOf of, const std::string& name,
                         const std::function<void(const TAccessPath&)>& path) override;
  void ForEachUser(const std::function<void(const TUserActivity&)>& user) override;

 private:
  db::TConnection& Connection() const;
  // The quoted name of the bindary's table.
  std::string Table(const TzylBindary& bindary) const;
  // The SQL of the two ways to hold a permission: a grant of the user's own (from the user
  // grants alone) and a grant of one of the user's groups (from the memberships as m joined with
  // the group grants as g on the group); names quoted, each FROM clause with a space before it.
  struct TGrantSql {
    std::string OwnFrom, OwnUser, OwnPermission;
    std::string GroupFrom, MemberUser, GroupPermission, Group;
  };
  TGrantSql GrantSql() const;
  // Runs an UPDATE of the users row named `name` setting `assignments` (column = ?n, from ?2 on,
  // in the order of `values`); true when the row was there.
  // The bindary's (first, second) column values of every row, in their order.
  db::TRows PairsInOrder(const TzylBindary& bindary, const std::string& first,
                         const std::string& second);
  void ForEachAccessPathOfEveryone(const std::function<void(const TAccessPath&)>& path);
  bool UpdateUser(const std::string& name, const std::string& assignments,
                  const std::vector<rtl::Variant>& values);

  TzylSecurityManager& FManager;
  rtl::TComponentRef<db::TConnection> FConnection{this};
  std::map<const TzylBindary*, std::string> FTables;
};

}  // namespace core

#pragma GCC visibility pop
