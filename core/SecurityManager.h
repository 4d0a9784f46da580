// The security manager: the store's entry point. It holds the three bindaries through which the
// store's six tables are reached, signs users in and out, answers whether the signed-in user holds
// a permission (granted directly or through a group), and changes the signed-in user's password.
//
// The manager listens to every post of the store's data sets, whoever posts. It checks the names
// and texts a post brings (core/StoreChecks.h), says in a sentence what exists already when the
// store refuses a duplicate, and keeps passwords from resting in the clear: it replaces a password
// that was typed into the password column with its Argon2id string. A post that leaves the column
// empty or unchanged keeps the stored hash. The manager never returns a stored password;
// CheckCurrentPassword verifies a typed one against the signed-in user's hash.
//
// Once the host names the permission that administers the store (AdministrationPermission), the
// manager keeps the store administrable: it refuses an action that would leave no enabled user
// holding that permission, directly or through a group, and a signed-in user's removing or
// disabling its own account. Actions of more than one write say what they take away and run
// through RunRemoval, which checks and writes in one transaction; the bindaries' revokes and
// membership removals do, and every post that disables a user or renames the permission is
// checked too, whoever posts.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Bindaries.h"
#include "core/CommittedStore.h"
#include "core/DataSetCommittedStore.h"
#include "core/PasswordRules.h"
#include "core/StoreRemoval.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Component.h"

namespace core {

class TzylSecurityManager : public rtl::TComponent, private db::TDataSetListener {
  RTL_CLASS(TzylSecurityManager)

 public:
  explicit TzylSecurityManager(rtl::TComponent* AOwner);
  ~TzylSecurityManager() override;

  TzylUserBindary* GetUserBindary() { return &FUserBindary; }
  TzylGroupBindary* GetGroupBindary() { return &FGroupBindary; }
  TzylPermissionBindary* GetPermissionBindary() { return &FPermissionBindary; }
  const std::string& GetVersion() const { return FVersion; }
  void SetVersion(const std::string& value) { FVersion = value; }

  // Signs `userName` in when the password matches its stored hash and the user is enabled, and
  // counts the access (access count + 1, last access date and time). An unknown user and a wrong
  // password get the same answer in about the same time. A hash made with older settings is
  // renewed. Returns whether the user is now signed in; a failed sign-in signs the previous user
  // out.
  bool Login(const std::string& userName, const std::string& password);
  void Logout();
  // The signed-in user's name; empty when nobody is signed in.
  const std::string& GetCurrentUser() const { return FCurrentUser; }

  // Whether the signed-in user holds `permission` directly or through a group; false when nobody
  // is signed in. The user's permissions are kept until the committed store's grants or
  // memberships change.
  bool HasPermission(const std::string& permission);
  // Whether `password` is the signed-in user's password; false when nobody is signed in.
  bool CheckCurrentPassword(const std::string& password);
  // Sets the signed-in user's password. Raises EPasswordRefused (core/Passwords.h) when the
  // password is over 1,024 bytes or breaks the password rules (the sentence of the rule), and
  // rtl::Exception when nobody is signed in or the user's record is gone.
  void ModifyPassword(const std::string& newPassword);

  // The permission whose holders administer the store; empty (the default): none is named, and
  // nothing is refused for its sake.
  const std::string& GetAdministrationPermission() const { return FAdministrationPermission; }
  void SetAdministrationPermission(const std::string& value) { FAdministrationPermission = value; }
  // Raises rtl::Exception, when the administration permission is named, if `removal` takes the
  // signed-in user's own account away (removed or disabled), or leaves no enabled user holding
  // the permission while one holds it now.
  void CheckRemoval(const TStoreRemoval& removal);
  // Checks `removal` and runs `action`, which makes it, as one transaction of the store: on
  // SQLite, on the users data set's connection, holding the write lock from before the check
  // until the action's writes are committed, so that two sessions cannot each take away one of
  // the last two holders. A refusal comes before the action writes anything; an action that
  // raises is rolled back, and the bound data sets then read their tables again. The action's
  // own posts and deletes are not checked again, so it must take away no more than `removal`
  // says, and write on that connection only (another connection of the same store would wait for
  // this transaction's lock). Inside a transaction already open, check and action join it. A
  // removal that cannot take the permission from anyone just runs the action.
  void RunRemoval(const TStoreRemoval& removal, const std::function<void()>& action);
  // What posting the record being edited in `dataSet` takes away: the user it disables, or the
  // administration permission when the post renames it.
  TStoreRemoval RemovalOfPost(const db::TDataSet& dataSet);

  // The store as committed, through which the manager signs in, checks passwords and
  // permissions and changes passwords, and never through a page's data sets. The manager owns
  // the one its host gives it; null gives it back its own, which asks the bound data sets.
  TCommittedStore& CommittedStore();

  // The rules a new password keeps, whichever way it reaches the users table: typed into a posted
  // record, or given to ModifyPassword.
  TPasswordRules& GetPasswordRules() { return FPasswordRules; }
  void SetCommittedStore(std::unique_ptr<TCommittedStore> value);

  // Raises rtl::Exception with a message naming the first of the six bindaries, in the order
  // UserBindary, UserPermissions, GroupBindary, GroupPermissions, GroupMembershipBindary,
  // PermissionBindary, that lacks a data source or whose data source lacks a data set.
  void CheckBindings();
  // The six bindaries in that order, each with its path below the manager.
  std::vector<std::pair<std::string, TzylBindary*>> Bindaries();
  // The path of one of them ("UserBindary.UserPermissions").
  std::string BindaryPath(const TzylBindary& bindary);

  // Listens to the posts of the six bindaries' data sets (and of no other); called whenever a
  // bindary's data source or its data set may have changed.
  void WatchPosts();

  void Loaded() override;

 private:
  friend class TDataSetCommittedStore;

  void DataSetBeforePost(db::TDataSet& dataSet) override;
  void DataSetPostRefused(db::TDataSet& dataSet, const db::EDatabaseError& refusal) override;
  // Checks a password typed into the users data set's record and replaces it with its hash.
  void HashTypedPassword(db::TDataSet& users);
  // Raises the sentence of the first rule `password` breaks as the password of that user.
  void CheckPasswordRules(const std::string& password, const std::string& userName,
                          const std::string& fullName) const;
  // Closes and opens again each open data set of the six bindaries, after a rollback of what
  // they had written; one holding a pending record is left as it is.
  void ReadBoundDataSetsAgain();
  // Edits the current user record with `change` and posts it; the hashes it writes are final.
  void PostOwnChanges(db::TDataSet& users, const std::function<void()>& change);

  TzylUserBindary FUserBindary{*this};
  TzylGroupBindary FGroupBindary{*this};
  TzylPermissionBindary FPermissionBindary{*this};
  TPasswordRules FPasswordRules;
  std::unique_ptr<TCommittedStore> FCommittedStore;  // the host's; null: FDataSetStore
  TDataSetCommittedStore FDataSetStore{*this};
  std::string FVersion;
  std::string FCurrentUser;
  // What the store answered for the signed-in user's permissions checked so far, as of a
  // version of the grants and memberships.
  struct TGranted {
    std::string User;
    std::optional<uint64_t> Version;  // nothing: to be asked again at the next check
    std::unordered_map<std::string, bool> Held;
  } FGranted;
  bool FStoringHash = false;  // our own post of a hash: not to be hashed again
  std::string FAdministrationPermission;
  bool FRemovalChecked = false;  // inside RunRemoval's action, checked as a whole
};

}  // namespace core

#pragma GCC visibility pop
