// TPgTable: a data set over one table of a PostgreSQL database, with TSQLiteTable's contract. The
// table needs an identity column (`bigint GENERATED ALWAYS AS IDENTITY`): it is the record's
// storage key, which the data set reads in order and follows records by, and is not one of the
// fields. Each post of an insert is one INSERT, each post of an edit one UPDATE of the changed
// columns by identity, each delete one DELETE by identity, each its own transaction (a savepoint
// inside a host's), with every value bound and every name quoted. An edit or a delete first reads
// the stored record, locking it, and refuses with "Record not found or changed by another user"
// when it is gone or a column it changes (every column, for a delete) no longer holds what the
// data set read. The returned row (RETURNING) is what the record shows.
//
// Declared types map to field types by SQLiteTable.h's rules, read from PostgreSQL's own names
// ("integer", "character varying(40)", "time without time zone", ...). Fractions of seconds
// beyond milliseconds are dropped when read.
//
// The rows are shared through the connection's store (PgStore.h): one copy for every data set over
// the table on the store's connections. At each check a data set drains its connection's
// announcements (no round trip while nothing changed) and, when its table's rows are behind,
// moves to the version the store catches up from the journal, its cursor and bookmarks following
// their records. Inside a host's transaction it shows its own posts at once and others' changes
// after the transaction ends.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/db/ConnectedTable.h"
#include "platform/db/PgConnection.h"

namespace db {

// The table name is the name as stored: "People" is the table created as "People" (or People,
// unquoted, when it was created as people).
class TPgTable : public TConnectedTable<TPgConnection> {
  RTL_CLASS(TPgTable)

 public:
  explicit TPgTable(rtl::TComponent* owner);

  // The table's version (TPgConnection::TableVersion).
  uint64_t GetStorageVersion() override;

 protected:
  detail::RowSetPtr ReadStorage() override;
  detail::RowSetPtr LatestRows(const detail::RowSetPtr& shown) override;
  detail::RowSetPtr InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  detail::RowSetPtr UpdateStored(TRecordData& record, const TRecordData& old,
                                 const std::vector<bool>& changed) override;
  detail::RowSetPtr DeleteStored(const TRecordData& record) override;
  detail::RowSetPtr IndexedRows(const detail::RowSetPtr& shown,
                                const detail::KeySpec& spec) override;
  void UpdateFieldDefs() override;

 private:
  void CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared);
  detail::RowSetPtr Write(const std::string& sql, const std::vector<rtl::Variant>& params,
                          const TRecordData* expected, const std::vector<int>& compared,
                          bool deletes, TRecordData& stored);

  // The table as read by the last UpdateFieldDefs.
  detail::PgShape FShape;
  // The store's feed of the table, set at open: the connection and its store stay while open.
  detail::PgTableFeed* FFeed = nullptr;
};

}  // namespace db

#pragma GCC visibility pop
