// A session's store objects and its record of changes.
#include "apps/demo/DemoSession.h"

#include <sodium.h>

#include <vector>

#include "apps/demo/DemoStore.h"
#include "core/DefaultStore.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/WebError.h"

namespace demo {
namespace {

// A table whose rows name an item and its holder: a permission granted to a user or a group, a
// user who is a member of a group.
struct AuditedTable {
  db::TDataSet* DataSet;
  const std::string& ItemField;
  const std::string& HolderField;
  const char* ItemKind;     // "Permission", "User"
  const char* EntryKind;    // "Permission", "Member"
  const char* HolderKind;   // "user", "group"
  const char* AddedVerb;    // "granted", "added"
  const char* RemovedVerb;  // "revoked", "removed"
};

std::vector<AuditedTable> AuditedTables(core::TzylSecurityManager& manager) {
  core::TzylUserAccessBindary& userGrants = *manager.GetUserBindary()->GetUserPermissions();
  core::TzylGroupAccessBindary& groupGrants = *manager.GetGroupBindary()->GetGroupPermissions();
  core::TzylGroupMembershipBindary& members =
      *manager.GetGroupBindary()->GetGroupMembershipBindary();
  return {
      {userGrants.GetDataSet(), userGrants.GetPermissionField(), userGrants.GetUserNameField(),
       "Permission", "Permission", "user", "granted", "revoked"},
      {groupGrants.GetDataSet(), groupGrants.GetPermissionField(), groupGrants.GetGroupNameField(),
       "Permission", "Permission", "group", "granted", "revoked"},
      {members.GetDataSet(), members.GetUserNameField(), members.GetGroupNameField(), "User",
       "Member", "group", "added", "removed"}};
}

// A digest that tells stored hashes apart; empty for a user without a password.
std::string PasswordStamp(const std::string& hash) {
  if (hash.empty()) {
    return {};
  }
  std::string stamp(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(stamp.data()), stamp.size(),
                     reinterpret_cast<const unsigned char*>(hash.data()), hash.size(), nullptr, 0);
  return stamp;
}

// The value on the heap, or null for none.
template <class T>
std::unique_ptr<T> Boxed(std::optional<T> value) {
  return value ? std::make_unique<T>(std::move(*value)) : nullptr;
}

}  // namespace

const rtl::TClassInfo& TDemoSession::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDemoSession, rtl::TComponent>("TDemoSession");
  return info;
}

TDemoSession::TDemoSession(DemoContext& context)
    : rtl::TComponent(nullptr), FContext(context), FAudit(context.Store) {}

core::TzylSecurityManager& TDemoSession::Manager() const {
  if (FManager == nullptr) {
    throw rtl::Exception("No user is signed in");
  }
  return *FManager;
}

bool TDemoSession::SignIn(const std::string& userName, const std::string& password) {
  auto manager = std::make_unique<core::TzylSecurityManager>(nullptr);
  // The store stays administrable: its last administrator is neither removed nor disabled.
  manager->SetAdministrationPermission(kSecurityAdministration);
  manager->SetCommittedStore(PooledStore(*manager));
  if (!manager->Login(userName, password)) {
    return false;
  }
  CloseAdministrationStore();
  delete FManager;  // signing in again replaces the earlier user
  FManager = static_cast<core::TzylSecurityManager*>(InsertComponent(std::move(manager)));
  const std::optional<core::TStoredUser> user = FManager->CommittedStore().FindUser(userName);
  FPasswordStamp = user ? PasswordStamp(user->PasswordHash) : std::string();
  FFullName = user ? user->FullName : std::string();
  return true;
}

std::string TDemoSession::DisplayName() const {
  return FFullName.empty() ? Manager().GetCurrentUser() : FFullName;
}

std::unique_ptr<TPooledCommittedStore> TDemoSession::PooledStore(
    core::TzylSecurityManager& manager) {
  return std::make_unique<TPooledCommittedStore>(
      manager, FContext.Store, [this](const std::string& hash) { PasswordStored(hash); });
}

void TDemoSession::PasswordStored(const std::string& hash) {
  FPasswordStamp = PasswordStamp(hash);
  Record({"Password changed", "", "Password changed"});
}

std::string TDemoSession::ReasonToEnd() {
  if (!IsSignedIn()) {
    return {};
  }
  const std::optional<core::TStoredUser> user =
      FManager->CommittedStore().FindUser(FManager->GetCurrentUser());
  const bool stillValid =
      user && user->Enabled && PasswordStamp(user->PasswordHash) == FPasswordStamp;
  if (stillValid) {
    FFullName = user->FullName;  // an administrator may have changed it since
  }
  return stillValid ? std::string() : kSessionEnded;
}

void TDemoSession::OpenAdministrationStore() {
  CloseAdministrationStore();
  core::TzylSecurityManager& manager = Manager();
  FAdministrationStore = new rtl::TComponent(this);
  FAdministrationConnection = FContext.Store.NewConnection(FAdministrationStore);
  core::BindDefaultStore(manager, *FAdministrationConnection, *FAdministrationStore);
  // Sign-in state is still asked of the pool: the page's connection goes with the page.
  manager.SetCommittedStore(PooledStore(manager));
  for (const AuditedTable& table : AuditedTables(manager)) {
    table.DataSet->SetBeforePost(db::TDataSetNotifyEvent(this, &TDemoSession::AuditBeforePost));
    table.DataSet->SetBeforeDelete(db::TDataSetNotifyEvent(this, &TDemoSession::AuditBeforeDelete));
    table.DataSet->SetAfterPost(db::TDataSetNotifyEvent(this, &TDemoSession::AuditAfterChange));
    table.DataSet->SetAfterDelete(db::TDataSetNotifyEvent(this, &TDemoSession::AuditAfterChange));
  }
  db::TDataSet& users = *manager.GetUserBindary()->GetDataSet();
  users.SetBeforeDelete(db::TDataSetNotifyEvent(this, &TDemoSession::AuditBeforeDelete));
  users.SetAfterDelete(db::TDataSetNotifyEvent(this, &TDemoSession::AuditAfterChange));
}

void TDemoSession::KeepAdministrationStoreWhile(web::TIWAppForm& page) {
  FAdministrationPage = &page;
}

void TDemoSession::CloseAdministrationStoreOnceEnded() {
  if (FAdministrationPage == nullptr) {
    CloseAdministrationStore();
  }
}

void TDemoSession::RunWithAdministrationStore(web::Session& session,
                                              const std::function<void()>& open) {
  web::TIWAppForm* const before = session.GetActiveForm();
  OpenAdministrationStore();
  auto keepOrClose = [&] {
    web::TIWAppForm* shown = session.GetActiveForm();
    if (shown == before || shown == nullptr) {
      CloseAdministrationStore();
    } else {
      KeepAdministrationStoreWhile(*shown);
    }
  };
  try {
    open();
  } catch (...) {
    keepOrClose();
    throw;
  }
  keepOrClose();
}

void TDemoSession::CloseAdministrationStore() {
  delete FAdministrationStore;
  FAdministrationStore = nullptr;
  FAdministrationConnection = nullptr;
  FAdministrationPage = nullptr;
}

std::string TDemoSession::CheckRequest() {
  std::string reason = ReasonToEnd();
  if (reason.empty() && FAdministrationConnection != nullptr) {
    FAdministrationConnection->CatchUp();
  }
  return reason;
}

TDemoSession::Change TDemoSession::NamedChange(const std::string& kind, const std::string& verb,
                                               const std::string& name) {
  return {kind + " " + verb, name, kind + " " + name + " was " + verb};
}

void TDemoSession::RecordChange(const std::string& kind, const std::string& verb,
                                const std::string& name) {
  Record(NamedChange(kind, verb, name));
}

void TDemoSession::Record(const Change& change) {
  FLastEvent = change.Line;
  // A removal that the manager checks runs in a transaction of the page's connection.
  FAudit.Append(FManager->GetCurrentUser(), change.Action, change.Name, FAdministrationConnection);
}

std::optional<TDemoSession::Change> TDemoSession::RowChange(db::TDataSet& table, bool added) const {
  const core::TzylUserBindary& users = *FManager->GetUserBindary();
  if (&table == users.GetDataSet()) {
    const std::string name = table.FieldByName(users.GetUserNameField())->GetAsString();
    return added ? std::nullopt : std::optional(NamedChange("User", "deleted", name));
  }
  for (const AuditedTable& audited : AuditedTables(*FManager)) {
    if (audited.DataSet != &table) {
      continue;
    }
    const std::string item = table.FieldByName(audited.ItemField)->GetAsString();
    const std::string verb = added ? audited.AddedVerb : audited.RemovedVerb;
    const std::string holder = std::string(added ? " to " : " from ") + audited.HolderKind + " " +
                               table.FieldByName(audited.HolderField)->GetAsString();
    return Change{std::string(audited.EntryKind) + " " + verb, item + holder,
                  std::string(audited.ItemKind) + " " + item + " was " + verb + holder};
  }
  return std::nullopt;
}

// The page only appends and deletes grant and membership rows; an edited row adds none.
void TDemoSession::AuditBeforePost(db::TDataSet* table) {
  FPendingChange = Boxed(table->GetState() == db::TDataSetState::dsInsert ? RowChange(*table, true)
                                                                          : std::nullopt);
}

void TDemoSession::AuditBeforeDelete(db::TDataSet* table) {
  FPendingChange = Boxed(RowChange(*table, false));
}

void TDemoSession::AuditAfterChange(db::TDataSet*) {
  if (const std::unique_ptr<Change> change = std::move(FPendingChange)) {
    Record(*change);
  }
}

TDemoSession& DemoSessionOf(web::Session& session) {
  if (session.GetData() == nullptr) {
    throw web::EWebError("The session has no demo data");
  }
  return rtl::As<TDemoSession>(*session.GetData());
}

}  // namespace demo
