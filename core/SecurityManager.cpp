// Sign-in, permission checks and password storage of the security manager.
#include "core/SecurityManager.h"

#include <algorithm>

#include "core/Passwords.h"
#include "core/StoreChecks.h"
#include "core/Transaction.h"
#include "platform/rtl/ClassBuilder.h"

namespace core {

const rtl::TClassInfo& TzylSecurityManager::StaticClassInfo() {
  using T = TzylSecurityManager;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylSecurityManager")
          .SubObject("UserBindary", [](const T& m) { return &m.FUserBindary; })
          .SubObject("GroupBindary", [](const T& m) { return &m.FGroupBindary; })
          .SubObject("PermissionBindary", [](const T& m) { return &m.FPermissionBindary; })
          .Property("Version", &T::FVersion)
          .Property("AdministrationPermission", &T::FAdministrationPermission);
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
  if (!FRemovalChecked) {
    CheckRemoval(RemovalOfPost(dataSet));
  }
  if (&dataSet == FUserBindary.GetDataSet()) {
    HashTypedPassword(dataSet);
  }
}

TStoreRemoval TzylSecurityManager::RemovalOfPost(const db::TDataSet& dataSet) {
  TStoreRemoval removal;
  if (dataSet.GetState() != db::TDataSetState::dsEdit) {
    return removal;  // a new record takes nothing away
  }
  const auto field = [&dataSet](const std::string& column) {
    return column.empty() ? nullptr : dataSet.FindField(column);
  };
  if (&dataSet == FUserBindary.GetDataSet()) {
    const db::TField* enabled = field(FUserBindary.GetEnabledField());
    const db::TField* name = field(FUserBindary.GetUserNameField());
    if (enabled != nullptr && name != nullptr && IsEnabledValue(enabled->GetOldValue()) &&
        !IsEnabledValue(enabled->GetAsVariant())) {
      removal.DisabledUsers.push_back(name->GetOldValue().AsString());
    }
  } else if (&dataSet == FPermissionBindary.GetDataSet()) {
    const db::TField* name = field(FPermissionBindary.GetPermissionField());
    // Grants follow a renamed permission, and then hold another name.
    if (name != nullptr && name->GetOldValue() != name->GetAsVariant()) {
      removal.Permissions.push_back(name->GetOldValue().AsString());
    }
  }
  return removal;
}

void TzylSecurityManager::CheckRemoval(const TStoreRemoval& removal) {
  const std::string& permission = FAdministrationPermission;
  if (permission.empty()) {
    return;
  }
  const auto names = [this](const std::vector<std::string>& users) {
    return !FCurrentUser.empty() &&
           std::find(users.begin(), users.end(), FCurrentUser) != users.end();
  };
  if (names(removal.RemovedUsers)) {
    throw rtl::Exception("You cannot remove your own account.");
  }
  if (names(removal.DisabledUsers)) {
    throw rtl::Exception("You cannot disable your own account.");
  }
  if (!Touches(removal, permission)) {
    return;
  }
  const std::vector<TAccessPath> paths = EnabledPathsTo(CommittedStore(), permission);
  if (!paths.empty() && PathsLeft(paths, permission, removal).empty()) {
    throw rtl::Exception("At least one enabled user must keep the permission " + permission +
                         ", directly or through a group.");
  }
}

void TzylSecurityManager::RunRemoval(const TStoreRemoval& removal,
                                     const std::function<void()>& action) {
  if (FRemovalChecked || FAdministrationPermission.empty() ||
      !Touches(removal, FAdministrationPermission)) {
    action();
    return;
  }
  bool checked = false;
  const auto checkedAction = [&] {
    CheckRemoval(removal);
    checked = true;
    FRemovalChecked = true;
    action();
    FRemovalChecked = false;
  };
  db::TDataSet* users = FUserBindary.GetDataSet();
  db::TConnection* connection = users != nullptr ? users->StorageConnection() : nullptr;
  const bool ownTransaction = connection != nullptr && !connection->InTransaction();
  try {
    if (ownTransaction) {
      InOneTransaction(*connection, checkedAction);
    } else {
      checkedAction();
    }
  } catch (...) {
    FRemovalChecked = false;
    if (ownTransaction && checked) {
      ReadBoundDataSetsAgain();
    }
    throw;
  }
}

void TzylSecurityManager::ReadBoundDataSetsAgain() {
  for (const auto& [path, bindary] : Bindaries()) {
    db::TDataSet* dataSet = bindary->GetDataSet();
    // Closed ones show nothing; one holding a record refused as posted keeps it to be corrected.
    if (dataSet == nullptr || dataSet->GetState() != db::TDataSetState::dsBrowse) {
      continue;
    }
    dataSet->Close();  // it still shows what the rolled-back transaction wrote
    try {
      dataSet->Open();
    } catch (const std::exception&) {
      // Left closed: the next operation opens it, and the action's own error is the one to show.
    }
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
  CheckPasswordLength(typed);
  auto text = [&users](const std::string& column) {
    const db::TField* posted = column.empty() ? nullptr : users.FindField(column);
    return posted != nullptr ? posted->GetAsString() : std::string();
  };
  CheckPasswordRules(typed, text(FUserBindary.GetUserNameField()),
                     text(FUserBindary.GetFullNameField()));
  field->SetAsString(HashPassword(typed));
}

void TzylSecurityManager::CheckPasswordRules(const std::string& password,
                                             const std::string& userName,
                                             const std::string& fullName) const {
  if (const std::optional<std::string> problem =
          FPasswordRules.Problem(password, userName, fullName)) {
    throw EPasswordRefused(*problem);
  }
}

TCommittedStore& TzylSecurityManager::CommittedStore() {
  return FCommittedStore != nullptr ? *FCommittedStore : FDataSetStore;
}

void TzylSecurityManager::SetCommittedStore(std::unique_ptr<TCommittedStore> value) {
  FCommittedStore = std::move(value);
  FGranted = {};
}

bool TzylSecurityManager::Login(const std::string& userName, const std::string& password) {
  Logout();
  const std::string_view checked = std::string_view(password).substr(0, kMaxPasswordBytes);
  const std::optional<TStoredUser> user =
      password.size() > kMaxPasswordBytes ? std::nullopt : CommittedStore().FindUser(userName);
  if (!user || user->PasswordHash.empty()) {
    VerifyAgainstNothing(checked);
    return false;
  }
  if (!VerifyPassword(user->PasswordHash, password) || !user->Enabled) {
    return false;
  }
  const std::string renewed = NeedsRehash(user->PasswordHash) ? HashPassword(password) : "";
  if (!CommittedStore().RecordSignIn(userName, renewed)) {
    return false;  // removed since it was read
  }
  FCurrentUser = userName;
  return true;
}

void TzylSecurityManager::Logout() {
  FCurrentUser.clear();
  FGranted = {};
}

bool TzylSecurityManager::HasPermission(const std::string& permission) {
  if (FCurrentUser.empty()) {
    return false;
  }
  TCommittedStore& store = CommittedStore();
  const std::optional<uint64_t> version = store.GrantsVersion();
  if (!version || version != FGranted.Version || FGranted.User != FCurrentUser) {
    FGranted = {FCurrentUser, version, {}};
  }
  // The version is read before the store is asked: a change committed meanwhile makes the next
  // check ask again. Each permission is asked on its own, which after a change costs a look-up
  // instead of reading all that the user holds.
  const auto known = FGranted.Held.find(permission);
  if (known != FGranted.Held.end()) {
    return known->second;
  }
  const bool held = store.Holds(FCurrentUser, permission);
  FGranted.Held.emplace(permission, held);
  return held;
}

bool TzylSecurityManager::CheckCurrentPassword(const std::string& password) {
  const std::optional<TStoredUser> user =
      FCurrentUser.empty() ? std::nullopt : CommittedStore().FindUser(FCurrentUser);
  if (!user || user->PasswordHash.empty()) {
    VerifyAgainstNothing(std::string_view(password).substr(0, kMaxPasswordBytes));
    return false;
  }
  return VerifyPassword(user->PasswordHash, password);
}

void TzylSecurityManager::ModifyPassword(const std::string& newPassword) {
  if (FCurrentUser.empty()) {
    throw rtl::Exception("No user is signed in");
  }
  CheckPasswordLength(newPassword);
  const std::string gone = "The signed-in user " + FCurrentUser + " no longer exists";
  const std::optional<TStoredUser> user = CommittedStore().FindUser(FCurrentUser);
  if (!user) {
    throw rtl::Exception(gone);
  }
  CheckPasswordRules(newPassword, FCurrentUser, user->FullName);
  if (!CommittedStore().StorePasswordHash(FCurrentUser, HashPassword(newPassword))) {
    throw rtl::Exception(gone);
  }
}

std::string TzylSecurityManager::BindaryPath(const TzylBindary& bindary) {
  for (const auto& [path, candidate] : Bindaries()) {
    if (candidate == &bindary) {
      return path;
    }
  }
  return "bindary";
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
