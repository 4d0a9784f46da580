// TSQLiteStore: what the connections of one process to one SQLite database share. A host creates
// one per database file, before its connections, and gives it to them (TSQLiteConnection::
// SetStore); it must outlive them. A connection that is given none makes a store of its own.
//
// How data sets learn of committed changes, cheaply and per table:
// - Tracking. Each table a data set opens gets three triggers that record the rowid of every
//   inserted, updated or deleted row in a journal (dataset_changes: seq, table_id, row_id) and
//   set the table's version (dataset_tables: id, name, version) to that journal entry's seq. Every
//   writer is seen this way: other connections and processes, the host's own SQL, foreign-key
//   cascades, and (with recursive triggers on, as connections set them) REPLACE conflicts. The
//   journal keeps the last kJournalWindow entries; a reader further behind reads the table anew.
// - Noticing. SQLite counts every commit of any connection of any process in the header of the
//   WAL index, which it keeps in shared memory; a connection reads that counter through its own
//   mapping (TSQLiteConnection::CommitStamp), a read of memory. Only when it moved does the store
//   read the tables' versions, once per commit for all data sets of the process.
// - Catching up. A data set compares the version of the rows it shows with its table's version;
//   when they differ the store reads the journal entries since, re-reads those rows by rowid and
//   makes the next version of the table's rows (see Records.h), which every data set over the
//   table then shows. A writer's own row comes from its RETURNING clause, not from a re-read.
//
// How rows are shared: the store keeps the latest version of each table's rows (Records.h), and
// every data set over the table on a connection of the store shows it, keeping of its own only
// its cursor, bookmarks and pending record; after its own post it shows the next version, which
// all others move to at their next check. So a thousand sessions over a table of 100,000 rows
// hold one copy of the rows and their indexes, plus the few chunks older versions still shown
// keep apart.
//
// Connections for short look-ups (a sign-in, a check of each request) are lent by Borrow, from a
// pool of at most GetPoolSize connections: a session need hold no connection of its own until
// it shows a page of data sets.
//
// Thread-safe: connections of many sessions use one store at once. Reads run on the asking
// connection, never one inside a transaction (whose uncommitted rows would leak to others).
#pragma once
#pragma GCC visibility push(default)

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/RowFeed.h"
#include "platform/db/TableShape.h"

namespace db {

class TSQLiteConnection;

namespace detail {
class TableFeed;
}

class TSQLiteStore {
 public:
  // Journal entries kept, over all tracked tables.
  static constexpr int64_t kJournalWindow = 20000;

  // A connection of the pool, lent until the lease ends. What the borrower leaves behind does not
  // reach the next one: an open transaction is rolled back, and a connection that still has data
  // sets is closed and destroyed (its data sets hear of it and let go).
  class TLease {
   public:
    TLease(TLease&& other) noexcept;
    TLease& operator=(TLease&&) = delete;
    ~TLease();
    TSQLiteConnection& operator*() const { return *FConnection; }
    TSQLiteConnection* operator->() const { return FConnection.get(); }

   private:
    friend class TSQLiteStore;
    TLease(TSQLiteStore& store, std::unique_ptr<TSQLiteConnection> connection);

    TSQLiteStore* FStore;
    std::unique_ptr<TSQLiteConnection> FConnection;
  };

  explicit TSQLiteStore(std::string databaseName);
  TSQLiteStore(const TSQLiteStore&) = delete;
  TSQLiteStore& operator=(const TSQLiteStore&) = delete;
  // Every lease must have ended.
  ~TSQLiteStore();

  const std::string& GetDatabaseName() const { return FDatabaseName; }

  // Lends an idle connection of the pool (connected when it is lent), opening a new one while
  // fewer than GetPoolSize are out, and otherwise waits for one to come back. Raises
  // ESQLiteError when a new connection cannot open.
  TLease Borrow();
  int GetPoolSize() const;
  // At least 1; 4 by default.
  void SetPoolSize(int value);

  // The version of `table` (TDataSet::GetStorageVersion), read through `reader`; tracks the table
  // first when it is not yet tracked.
  uint64_t TableVersion(TSQLiteConnection& reader, const std::string& table);

  // The feed of `table` (by name, without regard to ASCII case), made on first use.
  detail::TableFeed& Feed(const std::string& table);
  // Reads the tracked tables' versions when a commit happened since they were last read.
  void Probe(TSQLiteConnection& reader);
  // Called by a feed once it knows its table's id in the journal.
  void Register(int64_t tableId, detail::TableFeed& feed);

 private:
  std::string FDatabaseName;
  std::mutex FLock;
  std::map<std::string, std::unique_ptr<detail::TableFeed>> FFeeds;  // by upper-cased name
  std::map<int64_t, detail::TableFeed*> FById;
  // The commit stamp the versions were last read at; kNoStamp before.
  static constexpr uint64_t kNoStamp = UINT64_MAX;
  std::atomic<uint64_t> FSeenStamp{kNoStamp};

  void GiveBack(std::unique_ptr<TSQLiteConnection> connection);

  // The pool, after the feeds: destroyed first, since its connections use them.
  mutable std::mutex FPoolLock;
  std::condition_variable FReturned;
  std::vector<std::unique_ptr<TSQLiteConnection>> FIdle;
  int FLent = 0;
  int FPoolSize = 4;
};

namespace detail {

// A write's own part of a catch-up: the journal entries (Before, After] of the table come from
// the write itself, and its row, `Stored` (null for a delete), needs no re-read.
struct OwnWrite {
  uint64_t Before = 0;
  uint64_t After = 0;
  int64_t Key = 0;
  const TRecordData* Stored = nullptr;
};

// One table of a store: its shape, its journal id and the latest version of its rows.
class TableFeed : public RowFeed {
 public:
  TableFeed(TSQLiteStore& store, std::string table) : FStore(store), FTable(std::move(table)) {}

  // At open: tracks the table (installing its triggers when they are missing) and gives the
  // latest rows, read anew when the table's shape is not the one known.
  RowSetPtr Open(TSQLiteConnection& connection, const TableShape& shape);
  // The committed version as last noticed, tracking the table first when needed.
  uint64_t Version(TSQLiteConnection& reader);
  // The table's version as `writer`'s transaction sees it.
  uint64_t VersionIn(TSQLiteConnection& writer) const;
  // Inside `writer`'s transaction, after its write: the table's next rows, from the write and
  // whatever else the journal holds since the latest version.
  PendingRows AfterWrite(TSQLiteConnection& writer, const OwnWrite& own);

 protected:
  // Reads the tracked tables' versions when a commit happened since.
  void Notice(TConnection& reader) override;
  RowSetPtr Read(TConnection& reader, const RowSet* latest, bool whole, uint64_t& version) override;

 private:
  int64_t EnsureTracked(TSQLiteConnection& connection, const TableShape& shape);
  // The version `current` of the rows, from `latest` and the journal since it.
  RowSetPtr Changed(TSQLiteConnection& reader, const RowSet& latest, uint64_t current,
                    const OwnWrite& own);
  RowSetPtr ReadAll(TSQLiteConnection& reader, const RowSet* previous, uint64_t version);

  TSQLiteStore& FStore;
  const std::string FTable;
  // Set under FLock.
  TableShape FShape;
  std::atomic<int64_t> FTableId{0};  // set under FLock; 0 until tracked
};

}  // namespace detail
}  // namespace db

#pragma GCC visibility pop
