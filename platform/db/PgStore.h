// TPgStore: what the PostgreSQL connections of one process to one database share: the latest
// version of each table's rows (RowFeed.h), which every data set over the table on a connection
// of the store shows, keeping of its own only its cursor, bookmarks and pending record. A host
// creates one per database, before its connections, and gives it to them (TPgConnection::
// SetStore); it must outlive them. A connection that is given none makes a store of its own.
//
// How the shared rows stay current (the journal and its announcements: PgConnection.h):
// - Each connection listens for the announcements of committed changes, which carry the table
//   and its new version, and hands what it drains at a check to the store: the first connection
//   of the process to drain one makes every data set over the table behind, and the first check
//   after that catches the table up from the journal once for all of them.
// - A data set opening on a table reads the table's version from the server first (one round
//   trip), since a commit made before its connection listened was announced to others only.
// - A write's own row comes from its RETURNING row: when nobody else wrote the table since the
//   latest rows, the next version is those rows and the written one, shown once the write
//   committed; otherwise the write's transaction catches up from the journal.
// - A connection made again (after the server went away, or closed and opened) may have missed
//   announcements, and what changed while it was away may have been announced to nobody: every
//   table of the store is read anew at its next check, records keeping their identity.
// - Nothing is read for the shared rows through a connection inside a host's transaction, whose
//   uncommitted rows would leak to others: its data sets show their own posts on a version of
//   their own until the transaction ends, and then the shared rows again.
//
// Thread-safe: connections of many sessions use one store at once.
#pragma once
#pragma GCC visibility push(default)

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/RowFeed.h"

namespace db {

class TPgConnection;

namespace detail {
class PgTableFeed;
}

class TPgStore {
 public:
  // For the database that `connectionString` (libpq's) names.
  explicit TPgStore(std::string connectionString);
  TPgStore(const TPgStore&) = delete;
  TPgStore& operator=(const TPgStore&) = delete;
  ~TPgStore();

  const std::string& GetConnectionString() const { return FConnectionString; }

  // The feed of `table` (the name as stored), made on first use.
  detail::PgTableFeed& Feed(const std::string& table);
  // A connection drained the announcement that `table` committed `version` (nullopt: one that
  // told no version).
  void Announced(const std::string& table, std::optional<uint64_t> version);
  // A connection was made again: every table is read anew at its next check.
  void Reconnected();

 private:
  const std::string FConnectionString;
  std::mutex FLock;
  std::map<std::string, std::unique_ptr<detail::PgTableFeed>> FFeeds;
};

namespace detail {

// The shape of a PostgreSQL table as the data layer reads and writes it: its identity column,
// the storage key, and its other columns, the fields, with their field types.
struct PgShape {
  std::string Identity;  // quoted
  std::vector<std::string> Columns;
  std::vector<TFieldType> Types;
  std::string ResultList;  // identity and every column, quoted
  std::string JoinedList;  // the same, of the table as "t"

  // Reads the table's columns; raises "no such table: X" when there is none, and when it has no
  // identity column.
  static PgShape Read(TPgConnection& connection, const std::string& table);
  friend bool operator==(const PgShape&, const PgShape&) = default;

  // The record whose identity is values[from], its fields following.
  TRecordData ReadRecord(const std::vector<rtl::Variant>& values, size_t from = 0) const;
  // The values of `fields` of `record` as the statements bind them.
  std::vector<rtl::Variant> StorageValues(const TRecordData& record,
                                          const std::vector<int>& fields) const;
};

// One table of a store: its shape and the latest version of its rows.
class PgTableFeed : public RowFeed {
 public:
  explicit PgTableFeed(std::string table) : FTable(std::move(table)) {}

  // Installs the table's journal triggers when they are missing, once per process.
  void Track(TPgConnection& connection);
  // At open: tracks the table and gives the latest rows, read anew when the table's shape is not
  // the one known.
  RowSetPtr Open(TPgConnection& connection, const PgShape& shape);
  // The committed version as last noticed (inside `reader`'s transaction, as it sees it).
  uint64_t Version(TPgConnection& reader);
  // Inside `writer`'s transaction, after its write of the record stored under `key` (`stored`,
  // null for a delete): the table's next rows.
  PendingRows AfterWrite(TPgConnection& writer, int64_t key, const TRecordData* stored);
  // What an announcement told (see TPgStore::Announced).
  void Announced(std::optional<uint64_t> version);

 protected:
  // Drains the connection's announcements.
  void Notice(TConnection& reader) override;
  RowSetPtr Read(TConnection& reader, const RowSet* latest, bool whole, uint64_t& version) override;

 private:
  // `latest` with the rows of a journal catch-up applied; null when the journal cannot tell
  // them all.
  RowSetPtr Journalled(const RowSet& latest, const TRows& rows);
  // Every stored row, in one snapshot, with the version `version` read in it.
  RowSetPtr ReadAll(TPgConnection& reader, const RowSet* previous, uint64_t& version);

  const std::string FTable;
  PgShape FShape;  // under FLock
  std::atomic<bool> FTracked{false};
  // Whether an announcement may have gone by that Committed does not count (one that told no
  // version, a connection made again, or none read yet).
  std::atomic<bool> FUnknown{true};
};

}  // namespace detail
}  // namespace db

#pragma GCC visibility pop
