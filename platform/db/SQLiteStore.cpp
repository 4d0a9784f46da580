// Change tracking and the shared rows of a store. Every statement binds its values; the only text
// spliced into SQL is quoted names and the numbers of tracked tables, since trigger bodies take no
// parameters.
#include "platform/db/SQLiteStore.h"

#include <algorithm>

#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"
#include "platform/rtl/Strings.h"

namespace db {
namespace {

// The journal, each table's version, and the window that bounds the journal. `prev` is the
// table's version before the entry, so that a reader can tell whether any entry of its table
// since the version it holds fell out of the window.
std::string TrackingSchema() {
  return "CREATE TABLE IF NOT EXISTS dataset_tables (id INTEGER PRIMARY KEY, "
         "name TEXT NOT NULL UNIQUE COLLATE NOCASE, version INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE IF NOT EXISTS dataset_changes (seq INTEGER PRIMARY KEY, "
         "table_id INTEGER NOT NULL, row_id INTEGER NOT NULL, prev INTEGER NOT NULL);"
         "CREATE TRIGGER IF NOT EXISTS dataset_changes_window AFTER INSERT ON dataset_changes "
         "BEGIN DELETE FROM dataset_changes WHERE seq <= NEW.seq - " +
         std::to_string(TSQLiteStore::kJournalWindow) + "; END;";
}

std::string TriggerName(int64_t tableId, const char* event) {
  return "dataset_track_" + std::to_string(tableId) + "_" + event;
}

// The three triggers that journal the changes of table `tableId`, replacing any of their names.
std::string TrackingTriggers(int64_t tableId, const detail::TableShape& shape) {
  const std::string id = std::to_string(tableId);
  const std::string target = QuoteIdentifier(shape.Table);
  const auto journal = [&](const std::string& row, const std::string& condition) {
    return "INSERT INTO dataset_changes (table_id, row_id, prev) SELECT " + id + ", " + row +
           ", version FROM dataset_tables WHERE id = " + id + condition +
           "; UPDATE dataset_tables SET version = (SELECT max(seq) FROM dataset_changes) "
           "WHERE id = " +
           id + ";";
  };
  const std::string newRow = "NEW." + shape.RowId;
  const std::string oldRow = "OLD." + shape.RowId;
  std::string sql;
  const std::pair<const char*, std::string> triggers[] = {
      {"insert", journal(newRow, "")},
      {"update", journal(oldRow, "") + journal(newRow, " AND " + newRow + " <> " + oldRow)},
      {"delete", journal(oldRow, "")},
  };
  for (const auto& [event, body] : triggers) {
    const std::string name = QuoteIdentifier(TriggerName(tableId, event));
    sql += "DROP TRIGGER IF EXISTS " + name + "; CREATE TRIGGER " + name + " AFTER " +
           rtl::UpperCase(event) + " ON " + target + " BEGIN " + body + " END;";
  }
  return sql;
}

// The table's id in the journal when its three triggers are in place; 0 otherwise.
int64_t TrackedId(TSQLiteConnection& connection, const std::string& table) {
  SqlStatement journal(connection,
                       "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                       "'dataset_tables'");
  if (!journal.Step()) {
    return 0;
  }
  SqlStatement find(connection,
                    "SELECT t.id FROM dataset_tables t WHERE t.name = ?1 AND (SELECT count(*) "
                    "FROM sqlite_master m WHERE m.type = 'trigger' AND m.tbl_name = t.name "
                    "COLLATE NOCASE AND m.name IN ('dataset_track_' || t.id || '_insert', "
                    "'dataset_track_' || t.id || '_update', 'dataset_track_' || t.id || "
                    "'_delete')) = 3");
  find.Bind(1, table);
  return find.Step() ? find.ColumnInt64(0) : 0;
}

}  // namespace

TSQLiteStore::TSQLiteStore(std::string databaseName) : FDatabaseName(std::move(databaseName)) {}

TSQLiteStore::~TSQLiteStore() = default;

TSQLiteStore::TLease::TLease(TSQLiteStore& store, std::unique_ptr<TSQLiteConnection> connection)
    : FStore(&store), FConnection(std::move(connection)) {}

TSQLiteStore::TLease::TLease(TLease&& other) noexcept
    : FStore(other.FStore), FConnection(std::move(other.FConnection)) {}

TSQLiteStore::TLease::~TLease() {
  if (FConnection != nullptr) {
    FStore->GiveBack(std::move(FConnection));
  }
}

int TSQLiteStore::GetPoolSize() const {
  std::lock_guard lock(FPoolLock);
  return FPoolSize;
}

void TSQLiteStore::SetPoolSize(int value) {
  std::lock_guard lock(FPoolLock);
  FPoolSize = std::max(value, 1);
  while (static_cast<int>(FIdle.size()) + FLent > FPoolSize && !FIdle.empty()) {
    FIdle.pop_back();
  }
}

TSQLiteStore::TLease TSQLiteStore::Borrow() {
  std::unique_lock lock(FPoolLock);
  FReturned.wait(lock, [&] { return !FIdle.empty() || FLent < FPoolSize; });
  std::unique_ptr<TSQLiteConnection> connection;
  if (!FIdle.empty()) {
    connection = std::move(FIdle.back());
    FIdle.pop_back();
  }
  ++FLent;
  lock.unlock();
  try {
    if (connection == nullptr) {
      connection = std::make_unique<TSQLiteConnection>(nullptr);
      connection->SetDatabaseName(FDatabaseName);
      connection->SetStore(this);
    }
    connection->Open();
  } catch (...) {
    GiveBack(nullptr);
    throw;
  }
  return TLease(*this, std::move(connection));
}

void TSQLiteStore::GiveBack(std::unique_ptr<TSQLiteConnection> connection) {
  if (connection != nullptr && connection->InTransaction()) {
    connection->RollBack(false);
  }
  if (connection != nullptr && connection->HasDataSets()) {
    connection.reset();
  }
  std::lock_guard lock(FPoolLock);
  --FLent;
  if (connection != nullptr && static_cast<int>(FIdle.size()) + FLent < FPoolSize) {
    FIdle.push_back(std::move(connection));
  }
  FReturned.notify_one();
}

detail::TableFeed& TSQLiteStore::Feed(const std::string& table) {
  std::lock_guard lock(FLock);
  std::unique_ptr<detail::TableFeed>& feed = FFeeds[rtl::UpperCase(table)];
  if (feed == nullptr) {
    feed = std::make_unique<detail::TableFeed>(*this, table);
  }
  return *feed;
}

void TSQLiteStore::Register(int64_t tableId, detail::TableFeed& feed) {
  std::lock_guard lock(FLock);
  FById[tableId] = &feed;
  // The versions read so far did not cover this table.
  FSeenStamp = kNoStamp;
}

uint64_t TSQLiteStore::TableVersion(TSQLiteConnection& reader, const std::string& table) {
  return Feed(table).Version(reader);
}

void TSQLiteStore::Probe(TSQLiteConnection& reader) {
  if (reader.InTransaction()) {
    return;
  }
  const std::optional<uint64_t> stamp = reader.CommitStamp();
  if (stamp == FSeenStamp.load(std::memory_order_acquire)) {
    return;
  }
  std::lock_guard lock(FLock);
  if (stamp == FSeenStamp.load()) {
    return;
  }
  if (!FById.empty()) {
    // Read after the stamp: what it counted is committed, so these versions include it.
    SqlStatement versions(reader, "SELECT id, version FROM dataset_tables", TPreparation::Kept);
    while (versions.Step()) {
      auto feed = FById.find(versions.ColumnInt64(0));
      if (feed != FById.end()) {
        feed->second->SetCommitted(static_cast<uint64_t>(versions.ColumnInt64(1)));
      }
    }
  }
  FSeenStamp.store(stamp.value_or(kNoStamp), std::memory_order_release);
}

namespace detail {

int64_t TableFeed::EnsureTracked(TSQLiteConnection& connection, const TableShape& shape) {
  if (const int64_t id = TrackedId(connection, shape.Table)) {
    return id;
  }
  int64_t id = 0;
  connection.WriteAtomically([&] {
    connection.ExecSQL(TrackingSchema());
    connection.ExecSQL("INSERT OR IGNORE INTO dataset_tables (name, version) VALUES (?1, 0)",
                       {shape.Table});
    SqlStatement find(connection, "SELECT id FROM dataset_tables WHERE name = ?1");
    find.Bind(1, shape.Table);
    find.Step();
    id = find.ColumnInt64(0);
    connection.ExecSQL(TrackingTriggers(id, shape));
  });
  return id;
}

uint64_t TableFeed::VersionIn(TSQLiteConnection& connection) const {
  SqlStatement version(connection, "SELECT version FROM dataset_tables WHERE id = ?1",
                       TPreparation::Kept);
  version.Bind(1, FTableId.load());
  return version.Step() ? static_cast<uint64_t>(version.ColumnInt64(0)) : 0;
}

RowSetPtr TableFeed::Open(TSQLiteConnection& connection, const TableShape& shape) {
  // Installing triggers waits for the write lock: not while holding the feed, which a writer
  // holding the write lock may be waiting for.
  const int64_t id = EnsureTracked(connection, shape);
  std::lock_guard lock(FLock);
  if (id != FTableId) {
    FTableId = id;
    FStore.Register(id, *this);
  }
  if (!(shape == FShape)) {
    FShape = shape;
    ForgetLocked();
  }
  FStore.Probe(connection);
  return OpenedLocked(connection);
}

uint64_t TableFeed::Version(TSQLiteConnection& reader) {
  if (FTableId == 0) {
    const int64_t id = EnsureTracked(reader, TableShape::Read(reader, FTable));
    std::lock_guard lock(FLock);
    if (FTableId == 0) {
      FTableId = id;
      SetCommitted(VersionIn(reader));
      FStore.Register(id, *this);
    }
  }
  FStore.Probe(reader);
  return Committed();
}

void TableFeed::Notice(TConnection& reader) {
  FStore.Probe(static_cast<TSQLiteConnection&>(reader));
}

RowSetPtr TableFeed::Read(TConnection& connection, const RowSet* latest, bool whole,
                          uint64_t& version) {
  auto& reader = static_cast<TSQLiteConnection&>(connection);
  RowSetPtr next;
  reader.ReadConsistently([&] {
    version = VersionIn(reader);
    if (latest == nullptr || whole) {
      next = ReadAll(reader, latest, version);
    } else if (version != latest->Version()) {
      next = Changed(reader, *latest, version, {});
    }
  });
  return next;
}

PendingRows TableFeed::AfterWrite(TSQLiteConnection& writer, const OwnWrite& own) {
  std::unique_lock lock(FLock);
  OwnWrite write = own;
  write.After = VersionIn(writer);
  RowSetPtr next = FLatest == nullptr ? ReadAll(writer, nullptr, write.After)
                                      : Changed(writer, *FLatest, write.After, write);
  return PendingRows(std::move(lock), *this, std::move(next));
}

RowSetPtr TableFeed::Changed(TSQLiteConnection& reader, const RowSet& latest, uint64_t current,
                             const OwnWrite& own) {
  const auto since = static_cast<int64_t>(latest.Version());
  if (current < latest.Version()) {
    return ReadAll(reader, &latest, current);  // the journal started again
  }
  // Rows whose every entry since came from the write itself need no re-read. The earliest entry
  // since must follow the version held (the least `prev`), or some fell out of the window.
  SqlStatement changed(reader,
                       "SELECT row_id, max(seq <= ?3 OR seq > ?4), min(prev) FROM dataset_changes "
                       "WHERE seq > ?2 AND table_id = ?1 GROUP BY row_id",
                       TPreparation::Kept);
  changed.Bind(1, FTableId.load());
  changed.Bind(2, since);
  changed.Bind(3, static_cast<int64_t>(own.Before));
  changed.Bind(4, static_cast<int64_t>(own.After));
  std::vector<int64_t> reread;
  bool ownChangedByOthers = false;
  int64_t earliest = static_cast<int64_t>(current);
  while (changed.Step()) {
    const int64_t rowId = changed.ColumnInt64(0);
    const bool byOthers = changed.ColumnInt64(1) != 0;
    earliest = std::min(earliest, changed.ColumnInt64(2));
    if (own.Key != 0 && rowId == own.Key) {
      ownChangedByOthers = byOthers;
      if (!byOthers) {
        continue;
      }
    }
    reread.push_back(rowId);
  }
  if (current > latest.Version() && earliest != since) {
    return ReadAll(reader, &latest, current);
  }
  if (reread.size() > latest.Count() / 8 + 64) {
    return ReadAll(reader, &latest, current);
  }
  std::vector<RowChange> changes;
  if (own.Key != 0 && !ownChangedByOthers) {
    changes.push_back({own.Key, own.Stored != nullptr ? MakeRow(&latest, *own.Stored) : nullptr});
  }
  if (!reread.empty()) {
    SqlStatement row(reader, FShape.SelectAll() + " WHERE " + FShape.RowId + " = ?1",
                     TPreparation::Kept);
    for (const int64_t rowId : reread) {
      row.Reset();
      row.Bind(1, rowId);
      changes.push_back({rowId, row.Step() ? MakeRow(&latest, FShape.ReadRecord(row)) : nullptr});
    }
  }
  return latest.With(std::move(changes), current);
}

RowSetPtr TableFeed::ReadAll(TSQLiteConnection& reader, const RowSet* previous, uint64_t version) {
  SqlStatement select(reader, FShape.SelectAll() + " ORDER BY " + FShape.RowId);
  std::vector<TRecordData> records;
  while (select.Step()) {
    records.push_back(FShape.ReadRecord(select));
  }
  return Made(FShape.Types, std::move(records), previous, version);
}

}  // namespace detail
}  // namespace db
