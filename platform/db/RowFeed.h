// The feed of one table's versions, whichever engine stores the table: the latest row set
// (Records.h) that every data set over the table on the connections of one store shows, the
// table's committed version as last noticed, and how a newer version is published. An engine's
// feed (SQLiteStore.h, PgStore.h) adds how it notices commits and reads what changed.
//
// Thread-safe: data sets of many sessions ask one feed at once. Versions are made under the
// feed's lock; the check that nothing changed reads two atomics and takes no lock.
#pragma once
#pragma GCC visibility push(default)

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/db/Records.h"

namespace db {

class TConnection;

namespace detail {

class RowFeed;

// The next version of a table's rows, made inside a writer's transaction and shown once the
// transaction committed. Holds the feed, so no other version is made meanwhile.
class PendingRows {
 public:
  PendingRows(std::unique_lock<std::mutex> lock, RowFeed& feed, RowSetPtr rows)
      : FLock(std::move(lock)), FFeed(&feed), FRows(std::move(rows)) {}
  // Makes the rows the table's latest and gives them.
  RowSetPtr Publish();

 private:
  std::unique_lock<std::mutex> FLock;
  RowFeed* FFeed;
  RowSetPtr FRows;
};

class RowFeed {
 public:
  RowFeed() = default;
  RowFeed(const RowFeed&) = delete;
  RowFeed& operator=(const RowFeed&) = delete;
  virtual ~RowFeed() = default;

  // The latest rows: `shown` while nothing changed; never reads through a connection inside a
  // transaction, whose uncommitted rows are for that connection only.
  RowSetPtr Latest(TConnection& reader, const RowSetPtr& shown);
  // `shown` with an index for `spec`; when `shown` is the latest version, the index is kept with
  // it for every data set.
  RowSetPtr WithIndex(const RowSetPtr& shown, const KeySpec& spec);
  // A row of `data`, with the identity its record has in `rows` (a new one when it is not there).
  RowPtr MakeRow(const RowSet* rows, TRecordData data);
  // The committed version as last noticed.
  uint64_t Committed() const { return FCommitted.load(std::memory_order_acquire); }
  // Notes that the table's committed version is at least `version`.
  void SetCommitted(uint64_t version);
  // The next catch-up reads the whole table, records keeping their identity.
  void ReadAnew();

 protected:
  friend class PendingRows;

  // Learns of commits cheaply before the check that nothing changed (may set Committed).
  virtual void Notice(TConnection& reader) = 0;
  // Under the lock, in one state of the database as `reader` sees it: gives the table's version
  // in `version` and the rows at that version, made from `latest` and what changed since (read
  // anew when `latest` is null or `whole`); null when `latest` is that version.
  virtual RowSetPtr Read(TConnection& reader, const RowSet* latest, bool whole,
                         uint64_t& version) = 0;

  // Under the lock, at open: the latest rows; inside `reader`'s transaction the latest published
  // ones, or when there are none the rows as the transaction sees them, for its data set alone.
  RowSetPtr OpenedLocked(TConnection& reader);
  // Under the lock: brings the latest rows up to the committed version.
  void CatchUpLocked(TConnection& reader);
  // Under the lock: makes `rows` the latest.
  void Publish(RowSetPtr rows);
  // Under the lock: drops the latest rows (the table's shape changed).
  void ForgetLocked();
  // `records` in storage-key order as the version `version`, records of `previous` keeping their
  // identity and its indexes built for the new rows too.
  RowSetPtr Made(std::vector<TFieldType> types, std::vector<TRecordData> records,
                 const RowSet* previous, uint64_t version);
  // Whether a published version is at hand, read without the lock.
  bool HasLatest() const { return FLatestRaw.load(std::memory_order_acquire) != nullptr; }

  std::mutex FLock;
  RowSetPtr FLatest;  // under FLock

 private:
  // Read without the lock by the check that nothing changed.
  std::atomic<const RowSet*> FLatestRaw{nullptr};
  std::atomic<uint64_t> FCommitted{0};
  std::atomic<bool> FReadAnew{false};
  std::atomic<uint64_t> FLastRowId{0};
};

}  // namespace detail
}  // namespace db

#pragma GCC visibility pop
