// Bindaries: each pairs a data source (whose data set holds one table of the security store) with
// the names of that table's columns, and answers the store's questions about that table by name.
// Bindaries are sub-objects of the security manager, streamed nested in it. A bindary's data source
// is a guarded reference: its removal notice, which the manager hears, clears it, and the manager
// then stops watching a users data set it can no longer reach.
//
// What the store refuses (each operation then reports false and changes nothing):
// - AddPermission: a grant that exists already, a permission the permission table does not
//   have, a user or group that does not exist.
// - AddMember: a membership that exists already, a user or a group that does not exist.
// - RemovePermission: a grant that does not exist.
// RemovePermission and RemoveMember also refuse, raising rtl::Exception, what the manager's
// administration rule refuses (TzylSecurityManager::RunRemoval): taking away the last enabled
// holding of the administration permission.
// Should another session remove the user, group or permission between that check and the write,
// a store that keeps grants and memberships with their owners refuses the row, and the operation
// raises rtl::Exception naming what is gone ("The user carol no longer exists.").
// Names compare exactly (case-sensitive). Operations open a closed data set and leave it open,
// since LocateKey leaves the data set positioned on the record it found.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/CommittedStore.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Object.h"

namespace core {

class TzylSecurityManager;
class TzylPolicy;

// What a form's policy editor changed of its stored policies besides the policies it stores.
struct TPolicyEdits {
  std::vector<std::pair<std::string, std::string>> Renamed;  // (stored name, new name)
  std::vector<std::string> Deleted;
};

class TzylBindary : public rtl::TPersistent {
  RTL_CLASS(TzylBindary)

 public:
  explicit TzylBindary(TzylSecurityManager& manager);

  db::TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(db::TDataSource* value);
  // The data set of the data source, or null when either is unassigned.
  db::TDataSet* GetDataSet() const;
  TzylSecurityManager& GetManager() const { return FManager; }
  rtl::TPersistent* GetOwner() const override;

  // Positions the data set on the record whose key column equals `key` and reports whether there
  // is one. The membership bindary takes an array of user name and group name.
  virtual bool LocateKey(const rtl::Variant& key);
  // The data set, opened when closed; raises rtl::Exception naming this bindary when unassigned.
  db::TDataSet& OpenDataSet() const;

 protected:
  // The key column's name; empty when the bindary has none.
  virtual std::string KeyField() const = 0;
  using TColumnValues = std::initializer_list<std::pair<const std::string&, const std::string&>>;
  using TNamedRows = std::initializer_list<std::pair<TStoreTable, const std::string&>>;
  // Appends and posts a row of (column, text) pairs that names the rows `refersTo`; a post the
  // data set refuses is cancelled before the error goes on, and a refusal for a foreign key
  // becomes the sentence naming the first of them the committed store no longer has.
  void AppendRow(TColumnValues values, TNamedRows refersTo);

 private:
  // Inside a handler of a refused post: raises the sentence for a foreign key's refusal,
  // otherwise the refusal itself.
  [[noreturn]] void RethrowNamingWhatIsGone(TNamedRows refersTo) const;

  TzylSecurityManager& FManager;
  rtl::TComponentRef<db::TDataSource> FDataSource;
};

// A table of grants: one row per (user or group, permission).
class TzylAccessBindary : public TzylBindary {
  RTL_CLASS(TzylAccessBindary)

 public:
  using TzylBindary::TzylBindary;

  const std::string& GetPermissionField() const { return FPermissionField; }
  void SetPermissionField(const std::string& value) { FPermissionField = value; }

  bool AddPermission(const std::string& holder, const std::string& permission);
  bool RemovePermission(const std::string& holder, const std::string& permission);
  // Whether `holder` is granted `permission` in this table; found, the grant is the current row.
  bool HasGrant(const std::string& holder, const std::string& permission);
  // Renames, or with an empty `to` deletes, the grants of `permission` when the data set holds
  // them itself, as one in memory does; a database's cascades (the default layout's foreign keys)
  // do it for the tables they reach, so a data set on a connection is left alone.
  void FollowPermission(const std::string& permission, const std::string& to);

 protected:
  // The column naming the user or group that holds the grant.
  virtual const std::string& HolderField() const = 0;
  // Whether the user or group exists.
  virtual bool HolderExists(const std::string& holder) = 0;
  // The table of users or of groups.
  virtual TStoreTable HolderTable() const = 0;
  std::string KeyField() const override { return HolderField(); }

 private:
  std::string FPermissionField = "permission";
};

class TzylUserAccessBindary : public TzylAccessBindary {
  RTL_CLASS(TzylUserAccessBindary)

 public:
  using TzylAccessBindary::TzylAccessBindary;
  const std::string& GetUserNameField() const { return FUserNameField; }
  void SetUserNameField(const std::string& value) { FUserNameField = value; }

 protected:
  const std::string& HolderField() const override { return FUserNameField; }
  bool HolderExists(const std::string& holder) override;
  TStoreTable HolderTable() const override { return TStoreTable::Users; }

 private:
  std::string FUserNameField = "username";
};

class TzylGroupAccessBindary : public TzylAccessBindary {
  RTL_CLASS(TzylGroupAccessBindary)

 public:
  using TzylAccessBindary::TzylAccessBindary;
  const std::string& GetGroupNameField() const { return FGroupNameField; }
  void SetGroupNameField(const std::string& value) { FGroupNameField = value; }

 protected:
  const std::string& HolderField() const override { return FGroupNameField; }
  bool HolderExists(const std::string& holder) override;
  TStoreTable HolderTable() const override { return TStoreTable::Groups; }

 private:
  std::string FGroupNameField = "group";
};

class TzylGroupMembershipBindary : public TzylBindary {
  RTL_CLASS(TzylGroupMembershipBindary)

 public:
  using TzylBindary::TzylBindary;
  const std::string& GetUserNameField() const { return FUserNameField; }
  void SetUserNameField(const std::string& value) { FUserNameField = value; }
  const std::string& GetGroupNameField() const { return FGroupNameField; }
  void SetGroupNameField(const std::string& value) { FGroupNameField = value; }

  // `key` is an array of user name and group name.
  bool LocateKey(const rtl::Variant& key) override;
  bool AddMember(const std::string& userName, const std::string& groupName);
  void RemoveMember(const std::string& userName, const std::string& groupName);

 protected:
  std::string KeyField() const override { return FUserNameField + ";" + FGroupNameField; }

 private:
  std::string FUserNameField = "username";
  std::string FGroupNameField = "group";
};

class TzylUserBindary : public TzylBindary {
  RTL_CLASS(TzylUserBindary)

 public:
  explicit TzylUserBindary(TzylSecurityManager& manager);

  const std::string& GetUserNameField() const { return FUserNameField; }
  void SetUserNameField(const std::string& value) { FUserNameField = value; }
  const std::string& GetFullNameField() const { return FFullNameField; }
  void SetFullNameField(const std::string& value) { FFullNameField = value; }
  const std::string& GetPasswordField() const { return FPasswordField; }
  void SetPasswordField(const std::string& value) { FPasswordField = value; }
  const std::string& GetAccessCountField() const { return FAccessCountField; }
  void SetAccessCountField(const std::string& value) { FAccessCountField = value; }
  const std::string& GetCreatedDateField() const { return FCreatedDateField; }
  void SetCreatedDateField(const std::string& value) { FCreatedDateField = value; }
  const std::string& GetCreatedTimeField() const { return FCreatedTimeField; }
  void SetCreatedTimeField(const std::string& value) { FCreatedTimeField = value; }
  const std::string& GetEnabledField() const { return FEnabledField; }
  void SetEnabledField(const std::string& value) { FEnabledField = value; }
  const std::string& GetLastAccessField() const { return FLastAccessField; }
  void SetLastAccessField(const std::string& value) { FLastAccessField = value; }
  const std::string& GetLastAccessTimeField() const { return FLastAccessTimeField; }
  void SetLastAccessTimeField(const std::string& value) { FLastAccessTimeField = value; }

  TzylUserAccessBindary* GetUserPermissions() { return &FUserPermissions; }

 protected:
  std::string KeyField() const override { return FUserNameField; }

 private:
  std::string FUserNameField = "username";
  std::string FFullNameField = "full_name";
  std::string FPasswordField = "password";
  std::string FAccessCountField = "access_count";
  std::string FCreatedDateField = "created_date";
  std::string FCreatedTimeField = "created_time";
  std::string FEnabledField = "enabled";
  std::string FLastAccessField = "last_access";
  std::string FLastAccessTimeField = "last_access_time";
  TzylUserAccessBindary FUserPermissions;
};

class TzylGroupBindary : public TzylBindary {
  RTL_CLASS(TzylGroupBindary)

 public:
  explicit TzylGroupBindary(TzylSecurityManager& manager);

  const std::string& GetGroupNameField() const { return FGroupNameField; }
  void SetGroupNameField(const std::string& value) { FGroupNameField = value; }
  const std::string& GetGroupDescriptionField() const { return FGroupDescriptionField; }
  void SetGroupDescriptionField(const std::string& value) { FGroupDescriptionField = value; }

  TzylGroupAccessBindary* GetGroupPermissions() { return &FGroupPermissions; }
  TzylGroupMembershipBindary* GetGroupMembershipBindary() { return &FMembership; }

 protected:
  std::string KeyField() const override { return FGroupNameField; }

 private:
  std::string FGroupNameField = "name";
  std::string FGroupDescriptionField = "description";
  TzylGroupAccessBindary FGroupPermissions;
  TzylGroupMembershipBindary FMembership;
};

// The permission table; it also holds the form policies, one row each: the policy's name in the
// permission column, its comma-joined component names in the item column, its type number in the
// action column and the form's name in the form-name column. A plain permission has no form.
class TzylPermissionBindary : public TzylBindary {
  RTL_CLASS(TzylPermissionBindary)

 public:
  using TzylBindary::TzylBindary;

  const std::string& GetPermissionField() const { return FPermissionField; }
  void SetPermissionField(const std::string& value) { FPermissionField = value; }
  const std::string& GetItemField() const { return FItemField; }
  void SetItemField(const std::string& value) { FItemField = value; }
  const std::string& GetActionField() const { return FActionField; }
  void SetActionField(const std::string& value) { FActionField = value; }
  const std::string& GetFormNameField() const { return FFormNameField; }
  void SetFormNameField(const std::string& value) { FFormNameField = value; }

  // Stores a policy of the form `formName`: replaces that form's policy of the same name, or
  // appends a row. Raises rtl::Exception, having written nothing, for an empty form name, a type
  // outside 0 to 255, and a name that a plain permission ("A permission named X already
  // exists.") or another form's policy holds, since names are unique in the permission table
  // (a policy that took a permission's row would take its grants along when it is deleted).
  void StorePolicy(const std::string& policyName, const std::string& componentNames,
                   const std::string& formName, int policyType);
  // Stores every policy of `policies` for `formName` as StorePolicy does, all or none, after
  // deleting the policies `edits` deleted and renaming those it renamed: everything is checked
  // before the first write, and on a database it is written in one transaction, rolled back on
  // any failure, after which the data set reads the table again. Inside a transaction of the
  // host they join it, and the host's commit or rollback decides. The permission data set is
  // left open or closed as it was found, also on error.
  void StorePolicies(const TzylPolicy& policies, const std::string& formName,
                     const TPolicyEdits& edits = {});
  // Renames the policy `oldName` of `formName`, keeping what is granted on it. Raises
  // rtl::Exception, having written nothing, when the form has no such stored policy and for a
  // new name that StorePolicy refuses or that another policy of the form holds.
  void RenamePolicy(const std::string& formName, const std::string& oldName,
                    const std::string& newName);
  // Raises what StorePolicy refuses of a name: one that a plain permission or another form's
  // policy holds. The data set is then on the row of that name, if any.
  void CheckPolicyName(const std::string& policyName, const std::string& formName);
  // Replaces `policies` with the rows of `formName`, in table order. A plain permission is never
  // a policy, so an empty form name loads none. A stored type number that does not fit in 8 bits
  // reads as 255, a type that applies nothing.
  void LoadPolicies(const std::string& formName, TzylPolicy& policies);
  // Deletes the row of that name, with what is granted on it, when it is a policy of `formName`;
  // a plain permission stays.
  void DeletePolicy(const std::string& formName, const std::string& policyName);

 protected:
  std::string KeyField() const override { return FPermissionField; }

 private:
  // Raises what StorePolicy refuses.
  void CheckPolicy(const std::string& policyName, const std::string& formName, int policyType);
  // Writes a policy that CheckPolicy let through.
  void WritePolicy(const std::string& policyName, const std::string& componentNames,
                   const std::string& formName, int policyType);
  // Raises what StorePolicies refuses of `edits`.
  void CheckEdits(const TPolicyEdits& edits, const std::string& formName);
  // Deletes, renames and stores (with `store`, which writes the policies named `stored`) as the
  // checks let through. A deleted name that `stored` holds and no rename takes is not deleted:
  // its row is stored as it is now.
  void WriteEdits(const TPolicyEdits& edits, const std::string& formName,
                  const std::vector<std::string>& stored, const std::function<void()>& store);
  // Renames each (stored name, new name) in an order that frees each new name before it is
  // taken; renames that go round in a circle pass through a name of their own.
  void WriteRenames(std::vector<std::pair<std::string, std::string>> pending);
  // Renames the row of `oldName` and the grants that follow it.
  void RenameRow(const std::string& oldName, const std::string& newName);
  // Whether the row of `name` is a policy of `formName`; if so it is the current row.
  bool IsPolicyOf(const std::string& name, const std::string& formName);

  std::string FPermissionField = "name";
  std::string FItemField = "item";
  std::string FActionField = "action";
  std::string FFormNameField = "form_name";
};

}  // namespace core

#pragma GCC visibility pop
