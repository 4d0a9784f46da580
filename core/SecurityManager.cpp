// Sign-in, permission checks and password storage of the security manager.
#include "core/SecurityManager.h"

#include <algorithm>

#include "core/Passwords.h"
#include "core/StoreChecks.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Strings.h"

namespace core {

const rtl::TClassInfo& TzylSecurityManager::StaticClassInfo() {
  using T = TzylSecurityManager;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylSecurityManager")
          .SubObject("UserBindary", [](const T& m) { return &m.FUserBindary; })
          .SubObject("GroupBindary", [](const T& m) { return &m.FGroupBindary; })
          .SubObject("PermissionBindary", [](const T& m) { return &m.FPermissionBindary; })
          .Property("Version", &T::FVersion);
  return info;
}

TzylSecurityManager::TzylSecurityManager(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TzylSecurityManager::~TzylSecurityManager() = default;

void TzylSecurityManager::Loaded() {
  rtl::TComponent::Loaded();
  WatchPosts();
}

std::vector<std::pair<std::string, TzylBindary*>> TzylSecurityManager::Bindaries() {
  return {{"UserBindary", &FUserBindary},
          {"UserBindary.UserPermissions", FUserBindary.GetUserPermissions()},
          {"GroupBindary", &FGroupBindary},
          {"GroupBindary.GroupPermissions", FGroupBindary.GetGroupPermissions()},
          {"GroupBindary.GroupMembershipBindary", FGroupBindary.GetGroupMembershipBindary()},
          {"PermissionBindary", &FPermissionBindary}};
}

void TzylSecurityManager::CheckBindings() {
  for (const auto& [path, bindary] : Bindaries()) {
    if (bindary->GetDataSource() == nullptr) {
      throw rtl::Exception("You must specify a DataSource for the SecurityManager's " + path + ".");
    }
    if (bindary->GetDataSet() == nullptr) {
      throw rtl::Exception(
          "You must specify a DataSet for the DataSource of the SecurityManager's " + path + ".");
    }
  }
}

void TzylSecurityManager::WatchPosts() {
  std::vector<db::TDataSet*> bound;
  for (const auto& [path, bindary] : Bindaries()) {
    if (db::TDataSet* dataSet = bindary->GetDataSet()) {
      bound.push_back(dataSet);
    }
  }
  // A data set leaves the listened list when it is destroyed, so none of these is stale.
  for (db::TDataSet* watched : std::vector<db::TDataSet*>(GetDataSets())) {
    if (std::find(bound.begin(), bound.end(), watched) == bound.end()) {
      watched->RemoveListener(*this);
    }
  }
  for (db::TDataSet* dataSet : bound) {
    dataSet->AddListener(*this);
  }
}

void TzylSecurityManager::DataSetBeforePost(db::TDataSet& dataSet) {
  if (FStoringHash) {
    return;  // our own bookkeeping, which changes no name
  }
  for (const TTableChecks& checks : StoreTableChecks()) {
    if (checks.CheckPosted != nullptr && checks.Bindary(*this).GetDataSet() == &dataSet) {
      checks.CheckPosted(*this, dataSet);
    }
  }
  if (&dataSet == FUserBindary.GetDataSet()) {
    HashTypedPassword(dataSet);
  }
}

void TzylSecurityManager::DataSetPostRefused(db::TDataSet& dataSet,
                                             const db::EDatabaseError& refusal) {
  if (!IsDuplicateRefusal(refusal)) {
    return;
  }
  for (const TTableChecks& checks : StoreTableChecks()) {
    if (checks.Bindary(*this).GetDataSet() == &dataSet) {
      throw rtl::Exception(checks.Duplicate(*this, dataSet));
    }
  }
}

void TzylSecurityManager::HashTypedPassword(db::TDataSet& users) {
  db::TField* field = users.FindField(FUserBindary.GetPasswordField());
  if (field == nullptr) {
    return;
  }
  const rtl::Variant stored = field->GetOldValue();
  if (field->GetAsVariant() == stored) {
    return;
  }
  const std::string typed = field->GetAsString();
  if (typed.empty()) {
    field->SetAsVariant(stored);  // an empty password box keeps the stored hash
    return;
  }
  field->SetAsString(HashPassword(typed));
}

bool TzylSecurityManager::IsEnabled(const db::TField& field) const {
  switch (field.GetDataType()) {
    case db::TFieldType::ftBoolean:
      return field.GetAsBoolean();
    case db::TFieldType::ftInteger:
    case db::TFieldType::ftLargeint:
      return !field.IsNull() && field.GetAsInteger() == 1;
    default: {
      const std::string text = field.GetAsString();
      return text == "T" || rtl::SameText(text, "true") || text == "1";
    }
  }
}

bool TzylSecurityManager::Login(const std::string& userName, const std::string& password) {
  Logout();
  const std::string_view checked = std::string_view(password).substr(0, kMaxPasswordBytes);
  if (password.size() > kMaxPasswordBytes || !FUserBindary.LocateKey(userName)) {
    VerifyAgainstNothing(checked);
    return false;
  }
  db::TDataSet& users = *FUserBindary.GetDataSet();
  const std::string hash = users.FieldByName(FUserBindary.GetPasswordField())->GetAsString();
  if (hash.empty()) {
    VerifyAgainstNothing(checked);
    return false;
  }
  if (!VerifyPassword(hash, password)) {
    return false;
  }
  const std::string& enabledField = FUserBindary.GetEnabledField();
  if (!enabledField.empty() && !IsEnabled(*users.FieldByName(enabledField))) {
    return false;
  }
  PostOwnChanges(users, [&] {
    CountAccess(users);
    if (NeedsRehash(hash)) {
      users.FieldByName(FUserBindary.GetPasswordField())->SetAsString(HashPassword(password));
    }
  });
  FCurrentUser = userName;
  return true;
}

void TzylSecurityManager::CountAccess(db::TDataSet& users) {
  auto set = [&users](const std::string& name, auto&& write) {
    if (!name.empty()) {
      write(*users.FieldByName(name));
    }
  };
  set(FUserBindary.GetAccessCountField(),
      [](db::TField& f) { f.SetAsInteger(f.GetAsInteger() + 1); });
  set(FUserBindary.GetLastAccessField(), [](db::TField& f) { f.SetAsDateTime(rtl::Date()); });
  set(FUserBindary.GetLastAccessTimeField(), [](db::TField& f) { f.SetAsDateTime(rtl::Time()); });
}

void TzylSecurityManager::Logout() {
  FCurrentUser.clear();
}

bool TzylSecurityManager::HasPermission(const std::string& permission) {
  if (FCurrentUser.empty()) {
    return false;
  }
  if (FUserBindary.GetUserPermissions()->HasGrant(FCurrentUser, permission)) {
    return true;
  }
  TzylGroupMembershipBindary& membership = *FGroupBindary.GetGroupMembershipBindary();
  if (membership.GetDataSet() == nullptr) {
    return false;
  }
  std::vector<std::string> groups;
  db::TDataSet& members = *membership.GetDataSet();
  members.Open();
  const db::TField* user = members.FieldByName(membership.GetUserNameField());
  const db::TField* group = members.FieldByName(membership.GetGroupNameField());
  for (members.First(); !members.GetEof(); members.Next()) {
    if (user->GetAsString() == FCurrentUser) {
      groups.push_back(group->GetAsString());
    }
  }
  for (const std::string& name : groups) {
    if (FGroupBindary.GetGroupPermissions()->HasGrant(name, permission)) {
      return true;
    }
  }
  return false;
}

std::string TzylSecurityManager::StoredHashOfCurrentUser() {
  if (FCurrentUser.empty() || !FUserBindary.LocateKey(FCurrentUser)) {
    return {};
  }
  return FUserBindary.GetDataSet()->FieldByName(FUserBindary.GetPasswordField())->GetAsString();
}

bool TzylSecurityManager::CheckCurrentPassword(const std::string& password) {
  const std::string hash = StoredHashOfCurrentUser();
  if (hash.empty()) {
    VerifyAgainstNothing(std::string_view(password).substr(0, kMaxPasswordBytes));
    return false;
  }
  return VerifyPassword(hash, password);
}

void TzylSecurityManager::ModifyPassword(const std::string& newPassword) {
  if (FCurrentUser.empty()) {
    throw rtl::Exception("No user is signed in");
  }
  const std::string hash = HashPassword(newPassword);
  if (!FUserBindary.LocateKey(FCurrentUser)) {
    throw rtl::Exception("The signed-in user " + FCurrentUser + " no longer exists");
  }
  db::TDataSet& users = *FUserBindary.GetDataSet();
  PostOwnChanges(users,
                 [&] { users.FieldByName(FUserBindary.GetPasswordField())->SetAsString(hash); });
}

void TzylSecurityManager::PostOwnChanges(db::TDataSet& users, const std::function<void()>& change) {
  users.Edit();
  try {
    change();
    FStoringHash = true;
    users.Post();
    FStoringHash = false;
  } catch (...) {
    FStoringHash = false;
    users.Cancel();
    throw;
  }
}

}  // namespace core
