// TConnection: what a host and the security store ask of a database, whichever engine holds it
// (TSQLiteConnection: a file on this machine; TPgConnection: a PostgreSQL server that several
// machines share). Statements are written once for both: values as parameters ?1, ?2, ... (never
// spliced into the text), names quoted with QuoteIdentifier, and only the SQL both engines
// understand (INSERT ... ON CONFLICT DO NOTHING, RETURNING, CURRENT_DATE, TRUE and FALSE).
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Variant.h"

namespace db {

class TDataSet;

// A statement the database refused, and whether a constraint was the reason.
class ESqlError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
  // Whether a foreign key refused the write: it named a row that does not exist, or removed one
  // that others still name.
  virtual bool ViolatesForeignKey() const = 0;
  // Whether a unique key or primary key refused the write: another row holds its values.
  virtual bool ViolatesUniqueness() const = 0;
};

// `name` as an SQL identifier: in double quotes, each double quote doubled. Raises
// EDatabaseError for a name holding a NUL byte, which SQL text cannot carry.
std::string QuoteIdentifier(std::string_view name);

// Result rows of a query, each value as the engine gave it: Null, Boolean, Integer, Float or
// String (dates and times as ISO text).
using TRows = std::vector<std::vector<rtl::Variant>>;

// Kept: the connection keeps the prepared statement for the next statement of the same text (which
// must be one statement alone), for the few statements run again and again.
enum class TPreparation { Once, Kept };

class TConnection : public rtl::TComponent {
  RTL_CLASS(TConnection)

 public:
  using rtl::TComponent::TComponent;

  virtual bool GetConnected() const = 0;
  // Set while a stored form is read, connecting happens in Loaded.
  void SetConnected(bool value);
  void Loaded() override;
  // Connects; raises with the engine's reason and stays closed on failure. Opening an open
  // connection changes nothing.
  virtual void Open() = 0;
  // Closes every data set open on this connection, then the connection; a transaction still open
  // is rolled back.
  virtual void Close() = 0;

  // Runs one or more statements without parameters (schema work); connects first.
  virtual void ExecSQL(std::string_view sql) = 0;
  // Runs one statement with `params` bound to ?1, ?2, ... in order.
  virtual void ExecSQL(std::string_view sql, const std::vector<rtl::Variant>& params) = 0;
  // Runs one statement with `params` bound to ?1, ?2, ... and gives every row it returns.
  virtual TRows Query(std::string_view sql, const std::vector<rtl::Variant>& params = {},
                      TPreparation preparation = TPreparation::Once) = 0;

  // An explicit transaction of the host. Posts made inside it become durable with Commit; after a
  // Rollback, data sets that posted inside it must be reopened to show the database again.
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Inside a transaction: waits until no other connection, of any process, holds the schema lock,
  // and holds it until the transaction ends, so that schema work of concurrent starts is done
  // once.
  virtual void LockSchema() = 0;

  // Catches up every open data set of this connection that has no pending edit or insert
  // (TDataSet::Refresh): cheap while nothing was committed since they last looked.
  void CatchUp();
  // A number that changes with every committed change of `table` (TDataSet::GetStorageVersion).
  virtual uint64_t TableVersion(const std::string& table) = 0;
  // The sum of the tables' versions as committed at this moment, for a check that must see a
  // commit of another machine at once; TableVersion's sum where every commit is seen at once.
  virtual uint64_t CommittedVersions(const std::vector<std::string>& tables);
  // Whether CommittedVersions asks a server, a round trip that costs as much as most questions
  // it could spare; false where it is answered on this machine.
  virtual bool CommittedVersionsAskServer() const { return false; }

  virtual bool TableExists(const std::string& table) = 0;
  // The column definition, with a comma after it, that gives a new table the row identity its
  // data sets follow records by; empty where every table has one already.
  virtual std::string IdentityColumn() const = 0;
  // What a query writes to reach a row's identity, such as for ORDER BY.
  virtual std::string RowIdentity() const = 0;
  // A closed data set over `table` on this connection, owned by `owner`.
  virtual TDataSet* NewTable(rtl::TComponent* owner, const std::string& table) = 0;

  // Fault injection, for tests: the n-th call to the database from then on fails without being
  // made (calls that clean up after a failure are not counted); 0 disarms. FaultFired tells
  // whether the armed call has failed.
  void FailNthCall(int n);
  bool FaultFired() const { return FFaultFired; }

  void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

 protected:
  template <class>
  friend class TConnectedTable;

  // Runs `write` as one transaction of its own (a savepoint inside a host's transaction): either
  // it and the commit succeed, or everything it did is rolled back and the error raised. Its own
  // transaction takes the write lock first where the engine has one, so that what it reads stays
  // true until it commits.
  template <class F>
  void WriteAtomically(F&& write);
  // Runs `read` inside one read transaction, so that its statements see one state of the
  // database (inside a host's transaction, that one).
  template <class F>
  void ReadConsistently(F&& read);
  // The statements that start the engine's own write and read transactions.
  virtual const char* BeginWrite() const = 0;
  virtual const char* BeginRead() const = 0;
  // Runs one statement without parameters or rows (transaction control).
  virtual void Control(std::string_view sql) = 0;
  // Ends the transaction or the savepoint after a failure. Cleanup: never fails, never counted.
  virtual void RollBack(bool savepoint) = 0;

  // Counts one call against the armed fault; true when this call is the one to fail.
  bool ShouldFail();
  // The data sets that the connection closes when it closes; each detaches when destroyed.
  void AttachDataSet(TDataSet* dataSet);
  void DetachDataSet(TDataSet* dataSet);
  bool HasDataSets() const { return !FDataSets.empty(); }
  void CloseDataSets();

 private:
  std::vector<TDataSet*> FDataSets;  // not owned
  bool FStreamedConnected = false;
  int FFaultCountdown = 0;
  bool FFaultFired = false;
};

template <class F>
void TConnection::WriteAtomically(F&& write) {
  const bool savepoint = InTransaction();
  Control(savepoint ? "SAVEPOINT post" : BeginWrite());
  try {
    write();
    Control(savepoint ? "RELEASE post" : "COMMIT");
  } catch (...) {
    RollBack(savepoint);
    throw;
  }
}

template <class F>
void TConnection::ReadConsistently(F&& read) {
  if (InTransaction()) {
    read();
    return;
  }
  Control(BeginRead());
  try {
    read();
    Control("COMMIT");
  } catch (...) {
    RollBack(false);
    throw;
  }
}

}  // namespace db

#pragma GCC visibility pop
