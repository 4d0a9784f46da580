// The bindaries' type information and their operations on the store's tables.
#include "core/Bindaries.h"

#include <algorithm>

#include "core/FormPolicy.h"
#include "core/NameRules.h"
#include "core/SecurityManager.h"
#include "core/Transaction.h"
#include "platform/db/Connection.h"
#include "platform/rtl/ClassBuilder.h"

namespace core {

// --- Type information

const rtl::TClassInfo& TzylBindary::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylBindary, rtl::TPersistent>("TzylBindary")
          .Reference("DataSource", &TzylBindary::GetDataSource, &TzylBindary::SetDataSource);
  return info;
}

const rtl::TClassInfo& TzylAccessBindary::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylAccessBindary, TzylBindary>("TzylAccessBindary")
          .Property("PermissionField", &TzylAccessBindary::FPermissionField)
          .Default("permission");
  return info;
}

const rtl::TClassInfo& TzylUserAccessBindary::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylUserAccessBindary, TzylAccessBindary>("TzylUserAccessBindary")
          .Property("UserNameField", &TzylUserAccessBindary::FUserNameField)
          .Default("username");
  return info;
}

const rtl::TClassInfo& TzylGroupAccessBindary::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylGroupAccessBindary, TzylAccessBindary>("TzylGroupAccessBindary")
          .Property("GroupNameField", &TzylGroupAccessBindary::FGroupNameField)
          .Default("group");
  return info;
}

const rtl::TClassInfo& TzylGroupMembershipBindary::StaticClassInfo() {
  using T = TzylGroupMembershipBindary;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, TzylBindary>("TzylGroupMembershipBindary")
          .Property("UserNameField", &T::FUserNameField)
          .Default("username")
          .Property("GroupNameField", &T::FGroupNameField)
          .Default("group");
  return info;
}

const rtl::TClassInfo& TzylUserBindary::StaticClassInfo() {
  using T = TzylUserBindary;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, TzylBindary>("TzylUserBindary")
          .Property("UserNameField", &T::FUserNameField)
          .Default("username")
          .Property("FullNameField", &T::FFullNameField)
          .Default("full_name")
          .Property("PasswordField", &T::FPasswordField)
          .Default("password")
          .Property("AccessCountField", &T::FAccessCountField)
          .Default("access_count")
          .Property("CreatedDateField", &T::FCreatedDateField)
          .Default("created_date")
          .Property("CreatedTimeField", &T::FCreatedTimeField)
          .Default("created_time")
          .Property("EnabledField", &T::FEnabledField)
          .Default("enabled")
          .Property("LastAccessField", &T::FLastAccessField)
          .Default("last_access")
          .Property("LastAccessTimeField", &T::FLastAccessTimeField)
          .Default("last_access_time")
          .SubObject("UserPermissions", [](const T& b) { return &b.FUserPermissions; });
  return info;
}

const rtl::TClassInfo& TzylGroupBindary::StaticClassInfo() {
  using T = TzylGroupBindary;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, TzylBindary>("TzylGroupBindary")
          .Property("GroupNameField", &T::FGroupNameField)
          .Default("name")
          .Property("GroupDescriptionField", &T::FGroupDescriptionField)
          .Default("description")
          .SubObject("GroupPermissions", [](const T& b) { return &b.FGroupPermissions; })
          .SubObject("GroupMembershipBindary", [](const T& b) { return &b.FMembership; });
  return info;
}

const rtl::TClassInfo& TzylPermissionBindary::StaticClassInfo() {
  using T = TzylPermissionBindary;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, TzylBindary>("TzylPermissionBindary")
                                          .Property("PermissionField", &T::FPermissionField)
                                          .Default("name")
                                          .Property("ItemField", &T::FItemField)
                                          .Default("item")
                                          .Property("ActionField", &T::FActionField)
                                          .Default("action")
                                          .Property("FormNameField", &T::FFormNameField)
                                          .Default("form_name");
  return info;
}

// --- TzylBindary

TzylBindary::TzylBindary(TzylSecurityManager& manager)
    : FManager(manager), FDataSource(this, [this] { FManager.WatchPosts(); }) {}

void TzylBindary::SetDataSource(db::TDataSource* value) {
  if (value == FDataSource) {
    return;
  }
  FDataSource = value;
  FManager.WatchPosts();
}

db::TDataSet* TzylBindary::GetDataSet() const {
  return FDataSource != nullptr ? FDataSource->GetDataSet() : nullptr;
}

rtl::TPersistent* TzylBindary::GetOwner() const {
  return &FManager;
}

db::TDataSet& TzylBindary::OpenDataSet() const {
  db::TDataSet* dataSet = GetDataSet();
  if (dataSet == nullptr) {
    throw rtl::Exception("The SecurityManager's " + FManager.BindaryPath(*this) +
                         " has no data set");
  }
  FManager.WatchPosts();
  dataSet->Open();
  return *dataSet;
}

bool TzylBindary::LocateKey(const rtl::Variant& key) {
  return OpenDataSet().Locate(KeyField(), key);
}

// --- Grants

namespace {

// Sets fields of the record being edited with `change` and posts it; a refused post is cancelled
// so that the record does not stay pending for the next operation to post.
template <class F>
void PostChange(db::TDataSet& dataSet, F&& change) {
  try {
    change();
    dataSet.Post();
  } catch (...) {
    dataSet.Cancel();
    throw;
  }
}

const char* NounOf(TStoreTable table) {
  switch (table) {
    case TStoreTable::Users:
      return "user";
    case TStoreTable::Groups:
      return "group";
    case TStoreTable::Permissions:
      return "permission";
  }
  return "row";
}

}  // namespace

void TzylBindary::AppendRow(TColumnValues values, TNamedRows refersTo) {
  db::TDataSet& dataSet = OpenDataSet();
  dataSet.Append();
  try {
    for (const auto& [field, value] : values) {
      dataSet.FieldByName(field)->SetAsString(value);
    }
    dataSet.Post();
  } catch (...) {
    dataSet.Cancel();  // a refused row must not stay pending for the next operation to post
    RethrowNamingWhatIsGone(refersTo);
  }
}

void TzylBindary::RethrowNamingWhatIsGone(TNamedRows refersTo) const {
  try {
    throw;
  } catch (const db::ESqlError& e) {
    if (!e.ViolatesForeignKey()) {
      throw;
    }
    // The operation checked each name before the write, so another session removed it since.
    for (const auto& [table, name] : refersTo) {
      if (!FManager.CommittedStore().HasName(table, name)) {
        throw rtl::Exception(std::string("The ") + NounOf(table) + " " + name +
                             " no longer exists.");
      }
    }
    throw;
  }
}

bool TzylAccessBindary::HasGrant(const std::string& holder, const std::string& permission) {
  return OpenDataSet().Locate(HolderField() + ";" + FPermissionField,
                              rtl::VarArrayOf({holder, permission}));
}

bool TzylAccessBindary::AddPermission(const std::string& holder, const std::string& permission) {
  if (HasGrant(holder, permission) || !HolderExists(holder) ||
      !GetManager().GetPermissionBindary()->LocateKey(permission)) {
    return false;
  }
  AppendRow({{HolderField(), holder}, {FPermissionField, permission}},
            {{HolderTable(), holder}, {TStoreTable::Permissions, permission}});
  return true;
}

void TzylAccessBindary::FollowPermission(const std::string& permission, const std::string& to) {
  db::TDataSet* grants = GetDataSet();
  if (grants == nullptr || grants->StorageConnection() != nullptr) {
    return;
  }
  OpenDataSet();
  // Each row found stops matching, so this ends.
  while (grants->Locate(FPermissionField, rtl::Variant(permission))) {
    if (to.empty()) {
      grants->Delete();
      continue;
    }
    grants->Edit();
    PostChange(*grants, [&] { grants->FieldByName(FPermissionField)->SetAsString(to); });
  }
}

bool TzylAccessBindary::RemovePermission(const std::string& holder, const std::string& permission) {
  if (!HasGrant(holder, permission)) {
    return false;
  }
  TStoreRemoval removal;
  (HolderTable() == TStoreTable::Users ? removal.UserGrants : removal.GroupGrants)
      .emplace_back(holder, permission);
  GetManager().RunRemoval(removal, [this] { OpenDataSet().Delete(); });
  return true;
}

bool TzylUserAccessBindary::HolderExists(const std::string& holder) {
  return GetManager().GetUserBindary()->LocateKey(holder);
}

bool TzylGroupAccessBindary::HolderExists(const std::string& holder) {
  return GetManager().GetGroupBindary()->LocateKey(holder);
}

// --- Memberships

bool TzylGroupMembershipBindary::LocateKey(const rtl::Variant& key) {
  if (!key.IsArray() || key.ArrayLength() != 2) {
    throw rtl::Exception("A membership is located by an array of user name and group name");
  }
  return TzylBindary::LocateKey(key);
}

bool TzylGroupMembershipBindary::AddMember(const std::string& userName,
                                           const std::string& groupName) {
  if (LocateKey(rtl::VarArrayOf({userName, groupName})) ||
      !GetManager().GetUserBindary()->LocateKey(userName) ||
      !GetManager().GetGroupBindary()->LocateKey(groupName)) {
    return false;
  }
  AppendRow({{FUserNameField, userName}, {FGroupNameField, groupName}},
            {{TStoreTable::Users, userName}, {TStoreTable::Groups, groupName}});
  return true;
}

void TzylGroupMembershipBindary::RemoveMember(const std::string& userName,
                                              const std::string& groupName) {
  if (LocateKey(rtl::VarArrayOf({userName, groupName}))) {
    TStoreRemoval removal;
    removal.Memberships.emplace_back(userName, groupName);
    GetManager().RunRemoval(removal, [this] { OpenDataSet().Delete(); });
  }
}

// --- Users and groups

TzylUserBindary::TzylUserBindary(TzylSecurityManager& manager)
    : TzylBindary(manager), FUserPermissions(manager) {}

TzylGroupBindary::TzylGroupBindary(TzylSecurityManager& manager)
    : TzylBindary(manager), FGroupPermissions(manager), FMembership(manager) {}

// --- Policies

namespace {

std::string JoinedNames(const rtl::TStringList& names) {
  std::string text;
  for (int i = 0; i < names.Count(); ++i) {
    text += (i == 0 ? "" : ",") + names[i];
  }
  return text;
}

// Renames, or with an empty `to` deletes, the grants of `permission` that a database does not.
void GrantsFollow(TzylSecurityManager& manager, const std::string& permission,
                  const std::string& to) {
  manager.GetUserBindary()->GetUserPermissions()->FollowPermission(permission, to);
  manager.GetGroupBindary()->GetGroupPermissions()->FollowPermission(permission, to);
}

using TRename = std::pair<std::string, std::string>;  // (stored name, new name)

const std::string& OldName(const TRename& rename) {
  return rename.first;
}
const std::string& NewName(const TRename& rename) {
  return rename.second;
}
const std::string& Itself(const std::string& name) {
  return name;
}

// The renames of `edits` that change a name.
std::vector<TRename> NameChanges(const TPolicyEdits& edits) {
  std::vector<TRename> changes;
  std::copy_if(edits.Renamed.begin(), edits.Renamed.end(), std::back_inserter(changes),
               [](const auto& rename) { return rename.first != rename.second; });
  return changes;
}

// How many items of `range` have `name` as their `projection`.
template <class Range, class Projection>
std::ptrdiff_t Count(const Range& range, const std::string& name, Projection projection) {
  return std::count_if(range.begin(), range.end(),
                       [&](const auto& item) { return projection(item) == name; });
}

// Opens or closes `dataSet` as it was found.
void RestoreActive(db::TDataSet& dataSet, bool wasActive) {
  if (wasActive) {
    dataSet.Open();
  } else {
    dataSet.Close();
  }
}

// Runs `write` as one transaction on the connection of `dataSet`, when it has one and the
// host has no transaction open; after a rollback the data set is closed, since it still shows
// the rows posted inside. Other data sets write as they always do.
template <class F>
void WriteAtomically(db::TDataSet& dataSet, F&& write) {
  db::TConnection* connection = dataSet.StorageConnection();
  if (connection == nullptr || connection->InTransaction()) {
    write();
    return;
  }
  try {
    InOneTransaction(*connection, write);
  } catch (...) {
    dataSet.Close();
    throw;
  }
}

}  // namespace

void TzylPermissionBindary::CheckPolicy(const std::string& policyName, const std::string& formName,
                                        int policyType) {
  if (formName.empty()) {
    throw rtl::Exception("The policy " + policyName + " needs the name of its form");
  }
  CheckPolicyType(policyName, policyType);
  CheckPolicyName(policyName, formName);
}

void TzylPermissionBindary::CheckPolicyName(const std::string& policyName,
                                            const std::string& formName) {
  if (!LocateKey(policyName)) {
    return;
  }
  const std::string storedForm = OpenDataSet().FieldByName(FFormNameField)->GetAsString();
  if (storedForm.empty()) {
    throw rtl::Exception("A permission named " + policyName + " already exists.");
  }
  if (storedForm != formName) {
    throw rtl::Exception("The name " + policyName + " is already used by a policy of form " +
                         storedForm);
  }
}

void TzylPermissionBindary::WritePolicy(const std::string& policyName,
                                        const std::string& componentNames,
                                        const std::string& formName, int policyType) {
  db::TDataSet& permissions = OpenDataSet();
  if (LocateKey(policyName)) {
    permissions.Edit();
  } else {
    permissions.Append();
    permissions.FieldByName(FPermissionField)->SetAsString(policyName);
  }
  PostChange(permissions, [&] {
    permissions.FieldByName(FItemField)->SetAsString(componentNames);
    permissions.FieldByName(FFormNameField)->SetAsString(formName);
    permissions.FieldByName(FActionField)->SetAsInteger(policyType);
  });
}

void TzylPermissionBindary::StorePolicy(const std::string& policyName,
                                        const std::string& componentNames,
                                        const std::string& formName, int policyType) {
  CheckPolicy(policyName, formName, policyType);
  WritePolicy(policyName, componentNames, formName, policyType);
}

void TzylPermissionBindary::StorePolicies(const TzylPolicy& policies, const std::string& formName,
                                          const TPolicyEdits& edits) {
  const db::TDataSet* found = GetDataSet();
  const bool wasActive = found != nullptr && found->GetActive();
  db::TDataSet& permissions = OpenDataSet();
  try {
    CheckEdits(edits, formName);
    std::vector<std::string> stored;
    for (int i = 0; i < policies.GetCount(); ++i) {
      const TzylPolicyItem& policy = *policies.GetItem(i);
      CheckPolicy(policy.GetPolicyName(), formName, policy.GetPolicyType());
      stored.push_back(policy.GetPolicyName());
    }
    WriteAtomically(permissions, [&] {
      WriteEdits(edits, formName, stored, [&] {
        for (int i = 0; i < policies.GetCount(); ++i) {
          const TzylPolicyItem& policy = *policies.GetItem(i);
          WritePolicy(policy.GetPolicyName(), JoinedNames(*policy.GetComponentNames()), formName,
                      policy.GetPolicyType());
        }
      });
    });
  } catch (...) {
    RestoreActive(permissions, wasActive);
    throw;
  }
  RestoreActive(permissions, wasActive);
}

void TzylPermissionBindary::LoadPolicies(const std::string& formName, TzylPolicy& policies) {
  db::TDataSet& permissions = OpenDataSet();
  const db::TField* name = permissions.FieldByName(FPermissionField);
  const db::TField* items = permissions.FieldByName(FItemField);
  const db::TField* action = permissions.FieldByName(FActionField);
  const db::TField* form = permissions.FieldByName(FFormNameField);
  policies.Clear();
  for (permissions.First(); !permissions.GetEof(); permissions.Next()) {
    if (formName.empty() || form->GetAsString() != formName) {
      continue;
    }
    TzylPolicyItem* policy = policies.Add();
    policy->SetPolicyName(name->GetAsString());
    const int64_t type = action->GetAsInteger();
    policy->SetPolicyType(type >= 0 && type <= 255 ? static_cast<uint8_t>(type) : 255);
    const std::string text = items->GetAsString();
    size_t start = 0;
    while (start < text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      if (comma > start) {
        policy->GetComponentNames()->Add(text.substr(start, comma - start));
      }
      start = comma + 1;
    }
  }
}

bool TzylPermissionBindary::IsPolicyOf(const std::string& name, const std::string& formName) {
  return !formName.empty() && LocateKey(name) &&
         OpenDataSet().FieldByName(FFormNameField)->GetAsString() == formName;
}

void TzylPermissionBindary::DeletePolicy(const std::string& formName,
                                         const std::string& policyName) {
  if (IsPolicyOf(policyName, formName)) {
    OpenDataSet().Delete();
    GrantsFollow(GetManager(), policyName, "");
  }
}

void TzylPermissionBindary::RenamePolicy(const std::string& formName, const std::string& oldName,
                                         const std::string& newName) {
  const TPolicyEdits edits{{{oldName, newName}}, {}};
  CheckEdits(edits, formName);
  WriteAtomically(OpenDataSet(), [&] { WriteEdits(edits, formName, {}, [] {}); });
}

void TzylPermissionBindary::CheckEdits(const TPolicyEdits& edits, const std::string& formName) {
  const std::vector<TRename> changes = NameChanges(edits);
  for (const auto& [oldName, newName] : changes) {
    if (formName.empty()) {
      throw rtl::Exception("The policy " + oldName + " needs the name of its form");
    }
    if (!IsPolicyOf(oldName, formName)) {
      throw rtl::Exception("The form " + formName + " has no stored policy named " + oldName);
    }
    if (Count(changes, oldName, OldName) > 1 || Count(edits.Deleted, oldName, Itself) > 0) {
      throw rtl::Exception("The policy " + oldName + " is renamed or deleted more than once");
    }
    if (Count(changes, newName, NewName) > 1) {
      throw rtl::Exception("Two policies cannot both be renamed " + newName);
    }
    if (const std::optional<std::string> problem = NameProblem("Permission name", newName)) {
      throw rtl::Exception(*problem);
    }
    CheckPolicyName(newName, formName);
    const bool freed =
        Count(edits.Deleted, newName, Itself) > 0 || Count(changes, newName, OldName) > 0;
    if (!freed && IsPolicyOf(newName, formName)) {
      throw rtl::Exception("The form " + formName + " already has a policy named " + newName);
    }
  }
}

void TzylPermissionBindary::WriteEdits(const TPolicyEdits& edits, const std::string& formName,
                                       const std::vector<std::string>& stored,
                                       const std::function<void()>& store) {
  const std::vector<TRename> pending = NameChanges(edits);
  // A name a rename takes must be free first; the other deletions wait until the writes are
  // taken, so that on a store without transactions a refused write has deleted nothing.
  std::vector<std::string> later;
  for (const std::string& name : edits.Deleted) {
    if (Count(pending, name, NewName) > 0) {
      DeletePolicy(formName, name);
    } else if (Count(stored, name, Itself) == 0) {
      later.push_back(name);
    }
  }
  WriteRenames(pending);
  store();
  for (const std::string& name : later) {
    DeletePolicy(formName, name);
  }
}

void TzylPermissionBindary::WriteRenames(std::vector<std::pair<std::string, std::string>> pending) {
  const auto held = [&](const std::string& name) { return Count(pending, name, OldName) > 0; };
  while (!pending.empty()) {
    const auto ready = std::find_if(pending.begin(), pending.end(),
                                    [&](const auto& rename) { return !held(rename.second); });
    if (ready != pending.end()) {
      RenameRow(ready->first, ready->second);
      pending.erase(ready);
      continue;
    }
    // Every new name is still some pending policy's: one of them steps aside first.
    std::string aside;
    for (int n = 1; aside.empty() || LocateKey(aside); ++n) {
      aside = "Renaming policy " + std::to_string(n);
    }
    RenameRow(pending.front().first, aside);
    pending.front().first = aside;
  }
}

void TzylPermissionBindary::RenameRow(const std::string& oldName, const std::string& newName) {
  db::TDataSet& permissions = OpenDataSet();
  LocateKey(oldName);
  permissions.Edit();
  PostChange(permissions, [&] { permissions.FieldByName(FPermissionField)->SetAsString(newName); });
  GrantsFollow(GetManager(), oldName, newName);
}

}  // namespace core
