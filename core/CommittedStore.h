// The store as committed at the moment of a question, asked directly instead of through the bound
// data sets: a page's data set may hold rows read before another session's change, or a record
// being typed. The security manager signs in, checks passwords and permissions and changes
// passwords through it. A host gives the manager one with the store (BindDefaultStore gives one
// on the SQLite connection); without one the manager asks its bound data sets, which are the
// committed state of a store held in memory (TDataSetCommittedStore).
#pragma once
#pragma GCC visibility push(default)

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace core {

// The tables whose rows others name: grants and memberships refer to them.
enum class TStoreTable { Users, Groups, Permissions };

// What sign-in needs of a user's row.
struct TStoredUser {
  std::string PasswordHash;  // empty: the user has no password
  bool Enabled = false;      // true too when the layout has no enabled column
  std::string FullName;      // empty too when the layout has no full-name column
};

// One way a user holds a permission: a grant to the user itself, or to a group it is a member of.
struct TAccessPath {
  std::string User;
  std::string Permission;
  std::string Group;  // empty: granted to the user itself
};

// Whose paths a question asks for: those of one user, of one permission, or all of them.
enum class TAccessOf { User, Permission, Everyone };

// What an access review shows of a user besides its permissions.
struct TUserActivity {
  std::string Name;
  std::string FullName;  // empty too when the layout has no full-name column
  bool Enabled = false;  // true too when the layout has no enabled column
  int64_t AccessCount = 0;
  std::optional<rtl::TDateTime> LastAccess;  // date and time of day; nothing: never signed in
};

class TzylBindary;
class TzylSecurityManager;

// The manager's bindary of `table` and the column of it that holds the names.
std::pair<TzylBindary*, std::string> NamesOf(TzylSecurityManager& manager, TStoreTable table);

// The manager's bindaries of the tables a user's permissions come from: the user grants, the group
// grants and the memberships.
std::array<TzylBindary*, 3> GrantTablesOf(TzylSecurityManager& manager);

// Whether a stored enabled value means enabled: true, 1, or the texts "T", "true" (in any case)
// and "1"; anything else, Null too, means disabled.
bool IsEnabledValue(const rtl::Variant& value);

// Reads the next pair of names of a table, in order; false once there are none left.
using TPairReader = std::function<bool(std::string& first, std::string& second)>;

// Calls `path` for every access path, in the order ForEachAccessPath gives them, from the user
// grants and the memberships as (user, permission) and (user, group) pairs each read in order, and
// the permissions granted to each group.
void MergeAccessPaths(const TPairReader& userGrants, const TPairReader& memberships,
                      const std::map<std::string, std::vector<std::string>>& groupGrants,
                      const std::function<void(const TAccessPath&)>& path);

class TCommittedStore {
 public:
  TCommittedStore() = default;
  TCommittedStore(const TCommittedStore&) = delete;
  TCommittedStore& operator=(const TCommittedStore&) = delete;
  virtual ~TCommittedStore() = default;

  // Whether `table` holds a row whose name is exactly `name`.
  virtual bool HasName(TStoreTable table, const std::string& name) = 0;
  // The user named exactly `name`; nothing when there is none.
  virtual std::optional<TStoredUser> FindUser(const std::string& name) = 0;
  // Whether a user named exactly `name` exists and is enabled; answered during a post of the
  // users' table too (as the record was stored), since a removal is checked while it posts.
  virtual bool IsEnabledUser(const std::string& name);
  // Counts a sign-in of `name`: access count + 1, last access date and time, and `renewedHash`
  // as the password when it is not empty. False when there is no such user.
  virtual bool RecordSignIn(const std::string& name, const std::string& renewedHash) = 0;
  // Stores `hash` as the password of `name`; false when there is no such user.
  virtual bool StorePasswordHash(const std::string& name, const std::string& hash) = 0;
  // The permissions `user` holds, granted to the user or to one of the user's groups, each once.
  virtual std::vector<std::string> PermissionsOf(const std::string& user) = 0;
  // Whether `user` holds `permission`, granted to the user or to one of the user's groups; by
  // default looked up in PermissionsOf, which a store that can ask for the one grant outdoes.
  virtual bool Holds(const std::string& user, const std::string& permission);
  // A number that changes whenever the grants or the memberships change, by anyone, and stays
  // the same while they do not, for those who keep what Holds answered; cheap to ask.
  // Nothing when the store cannot tell, or telling costs as much as asking (a round trip to a
  // server), and then Holds is to be asked every time.
  virtual std::optional<uint64_t> GrantsVersion() = 0;
  // Calls `path` for each way a user holds a permission, among those of the user or permission
  // named `name` (ignored for Everyone), ordered by user, permission and group, own grants first.
  virtual void ForEachAccessPath(TAccessOf of, const std::string& name,
                                 const std::function<void(const TAccessPath&)>& path) = 0;
  // Calls `user` for each user, in the order of their names.
  virtual void ForEachUser(const std::function<void(const TUserActivity&)>& user) = 0;
};

}  // namespace core

#pragma GCC visibility pop
