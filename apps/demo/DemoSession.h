// What a session of the demo holds, and only while it needs it. Before sign-in: nothing but the
// session's place, no connection and no data set; signing in asks the store through the
// process's connection pool (DemoContext::Store). Signed in: a security manager whose committed
// store leases a pooled connection per question (TPooledCommittedStore), the audit trail (on the
// pool too) and the line that tells what the administration page last did. While the
// administration page or the form policy designer is shown: the page's six data sets, on a
// connection of their own, created before the dialog's Execute and freed when that page has ended
// (the documents form holds them only while it applies its policies); caught up at the start of
// each request (on SQLite their rows are the shared snapshots of the storage's store). Added and
// edited users and groups and removed groups reach the trail through the dialog's events; grants,
// memberships and removed users through the posts and deletes of those data sets, since the
// dialog changes those without raising events (the Membership page's Remove deletes a user
// without OnUserDeleted).
// The application-wide parts (the storage with its pool, the sign-in throttle) live in DemoContext,
// which outlives every session.
//
// A signed-in session lasts while its user does: at the start of each of its requests it asks the
// store, in one look-up by user name, whether the user is still there, still enabled and still
// has the password hash that the sign-in left stored. The automatic rehash happens only inside a
// sign-in, and only for a hash made with weaker settings: this session's own sign-in has already
// renewed it, so a later sign-in anywhere finds a current hash and leaves it. Every stored
// password, even the same one typed again, gets a fresh salt and so a hash of its own: a changed
// hash is a changed password. The session keeps a digest of the hash, not the hash. A password
// the user changes in this session (the Change Password page) renews the digest at once, so this
// session goes on while the user's other sessions end.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/demo/Audit.h"
#include "apps/demo/PooledCommittedStore.h"
#include "apps/demo/Storage.h"
#include "core/SecurityManager.h"
#include "core/SignInThrottle.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace demo {

inline constexpr const char* kSessionEnded = "Your session has ended. Please sign in again.";

struct DemoContext {
  DemoContext(std::unique_ptr<DemoStorage> storage, core::TSignInThrottleSettings throttle)
      : Storage(std::move(storage)), Store(*Storage), Throttle(throttle) {}

  // Where the store is, with the pool of connections for short look-ups; on SQLite also what the
  // data sets of every session share (each table's rows, one snapshot per version).
  const std::unique_ptr<DemoStorage> Storage;
  DemoStorage& Store;
  // Per process: an instance counts the failed sign-ins it saw, not those of other instances.
  core::TSignInThrottle Throttle;
};

class TDemoSession : public rtl::TComponent {
  RTL_CLASS(TDemoSession)

 public:
  // A session not signed in: it holds nothing of the store yet.
  explicit TDemoSession(DemoContext& context);

  DemoContext& Context() const { return FContext; }
  // The signed-in user's manager. Raises rtl::Exception before sign-in.
  core::TzylSecurityManager& Manager() const;
  AuditTrail& Audit() { return FAudit; }
  bool IsSignedIn() const { return FManager != nullptr && !FManager->GetCurrentUser().empty(); }
  // The signed-in user's full name as last read from the store, or the user name when the store
  // holds none.
  std::string DisplayName() const;
  // Signs `userName` in through a manager of its own and remembers the password hash the sign-in
  // left stored; a failed sign-in keeps no manager.
  bool SignIn(const std::string& userName, const std::string& password);
  // The session check: kSessionEnded when the signed-in user has been removed or disabled or has
  // another password since signing in; empty when the session may go on or is not signed in.
  std::string ReasonToEnd();
  // The application's session check, at the start of each request: ReasonToEnd, and for a
  // session that goes on, its administration page's data sets catch up with what was committed
  // since (by other sessions and processes).
  std::string CheckRequest();

  // The administration pages' data sets: created and bound to the manager before a dialog's
  // Execute, kept while `page` (the page Execute showed) is shown, freed once it has ended (at
  // the next render of the page below it, or by CloseAdministrationStore when Execute failed).
  void OpenAdministrationStore();
  void KeepAdministrationStoreWhile(web::TIWAppForm& page);
  void CloseAdministrationStoreOnceEnded();
  void CloseAdministrationStore();
  bool HasAdministrationStore() const { return FAdministrationStore != nullptr; }
  // Runs `open` (an Execute, or work on the store) with the administration store open in
  // `session`, then keeps the store while the page `open` showed is shown, or closes it when
  // `open` showed none; so also when `open` fails.
  void RunWithAdministrationStore(web::Session& session, const std::function<void()>& open);

  // What the administration page last did, e.g. "User bob was deleted"; empty before.
  const std::string& GetLastEvent() const { return FLastEvent; }
  // Sets the line and appends the change to the audit trail as done by the signed-in user.
  void RecordChange(const std::string& kind, const std::string& verb, const std::string& name);

  // Bound to the grant and membership data sets (posts and deletes) and to the users data set
  // (deletes): the row about to be added or removed is read before the change and recorded once
  // the store has taken it.
  void AuditBeforePost(db::TDataSet* table);
  void AuditBeforeDelete(db::TDataSet* table);
  void AuditAfterChange(db::TDataSet* table);

 private:
  struct Change {
    std::string Action;  // the audit entry: "Permission granted", "Edit documents to user erin"
    std::string Name;
    std::string Line;  // "Permission Edit documents was granted to user erin"
  };
  // "User added bob", and the line "User bob was added".
  static Change NamedChange(const std::string& kind, const std::string& verb,
                            const std::string& name);
  // The change the current row of `table` makes when it is added or removed; none for a table
  // or change that is not audited this way.
  std::optional<Change> RowChange(db::TDataSet& table, bool added) const;
  void Record(const Change& change);
  // The committed store of this session's manager, on the context's pool; it tells
  // PasswordStored of the manager's password changes.
  std::unique_ptr<TPooledCommittedStore> PooledStore(core::TzylSecurityManager& manager);
  // The signed-in user changed the password here: the digest is renewed and the change recorded.
  void PasswordStored(const std::string& hash);

  DemoContext& FContext;
  core::TzylSecurityManager* FManager = nullptr;  // owned by this; from sign-in on
  // Owned by this while the administration page is shown: its connection and data sets.
  rtl::TComponent* FAdministrationStore = nullptr;
  db::TConnection* FAdministrationConnection = nullptr;  // owned by FAdministrationStore
  rtl::TComponentRef<web::TIWAppForm> FAdministrationPage{this};
  AuditTrail FAudit;  // on the context's pool
  std::string FLastEvent;
  // Read before a post or delete, recorded after it; held apart, as few requests have one.
  std::unique_ptr<Change> FPendingChange;
  std::string FPasswordStamp;  // digest of the hash stored when signing in
  std::string FFullName;       // read at sign-in and at each session check
};

// The demo data of `session`. Raises rtl::EInvalidCast for a session of another application.
TDemoSession& DemoSessionOf(web::Session& session);

}  // namespace demo
