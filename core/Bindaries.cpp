// The bindaries' type information and their operations on the store's tables.
#include "core/Bindaries.h"

#include "core/FormPolicy.h"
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
  try {
    permissions.FieldByName(FItemField)->SetAsString(componentNames);
    permissions.FieldByName(FFormNameField)->SetAsString(formName);
    permissions.FieldByName(FActionField)->SetAsInteger(policyType);
    permissions.Post();
  } catch (...) {
    permissions.Cancel();
    throw;
  }
}

void TzylPermissionBindary::StorePolicy(const std::string& policyName,
                                        const std::string& componentNames,
                                        const std::string& formName, int policyType) {
  CheckPolicy(policyName, formName, policyType);
  WritePolicy(policyName, componentNames, formName, policyType);
}

void TzylPermissionBindary::StorePolicies(const TzylPolicy& policies, const std::string& formName) {
  const db::TDataSet* found = GetDataSet();
  const bool wasActive = found != nullptr && found->GetActive();
  db::TDataSet& permissions = OpenDataSet();
  try {
    for (int i = 0; i < policies.GetCount(); ++i) {
      const TzylPolicyItem& policy = *policies.GetItem(i);
      CheckPolicy(policy.GetPolicyName(), formName, policy.GetPolicyType());
    }
    WriteAtomically(permissions, [&] {
      for (int i = 0; i < policies.GetCount(); ++i) {
        const TzylPolicyItem& policy = *policies.GetItem(i);
        WritePolicy(policy.GetPolicyName(), JoinedNames(*policy.GetComponentNames()), formName,
                    policy.GetPolicyType());
      }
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

void TzylPermissionBindary::DeletePolicy(const std::string& formName,
                                         const std::string& policyName) {
  db::TDataSet& permissions = OpenDataSet();
  if (!formName.empty() && LocateKey(policyName) &&
      permissions.FieldByName(FFormNameField)->GetAsString() == formName) {
    permissions.Delete();
  }
}

}  // namespace core
