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
// The rows are the data set's own. At each check it compares the version of the rows it shows
// with its table's (TPgConnection::TableVersion, a round trip only after an announcement) and,
// when they differ, reads in one transaction the journal's rows changed since, and re-reads those
// rows only by identity: changed ones replace theirs, ones gone are removed, new ones take their
// place in identity order, records keeping their identity. It reads the whole table instead when
// the journal no longer reaches back to its rows, when most rows changed, or when the connection
// was made again since it read them. Inside a host's transaction it shows its own posts at once and
// others' changes after the transaction ends.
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

  uint64_t GetStorageVersion() override;

  // The table's shape as read at the last UpdateFieldDefs.
  struct TShape {
    std::string Identity;  // quoted
    std::vector<std::string> Columns;
    std::vector<TFieldType> Types;
    std::string ResultList;  // identity and every column, quoted
    std::string JoinedList;  // the same, of the table as "t"
  };

 protected:
  detail::RowSetPtr ReadStorage() override;
  detail::RowSetPtr LatestRows(const detail::RowSetPtr& shown) override;
  detail::RowSetPtr InsertStored(TRecordData& record, const std::vector<bool>& assigned) override;
  detail::RowSetPtr UpdateStored(TRecordData& record, const TRecordData& old,
                                 const std::vector<bool>& changed) override;
  detail::RowSetPtr DeleteStored(const TRecordData& record) override;
  void UpdateFieldDefs() override;

 private:
  // `shown` brought to the table's version (as a transaction of the connection sees it).
  detail::RowSetPtr CaughtUp(const detail::RowSetPtr& shown);
  // `shown` with the rows of a journal catch-up applied; null when the journal cannot tell them
  // all.
  detail::RowSetPtr Journalled(const detail::RowSetPtr& shown, const TRows& rows);
  // Every stored row, rows of `shown` keeping their identity, as the version `version`.
  detail::RowSetPtr ReadAll(const detail::RowSetPtr& shown, uint64_t version);
  detail::RowPtr MakeRow(const detail::RowSet* shown, TRecordData data);
  // The record whose identity is values[from], its fields following.
  TRecordData ReadRecord(const std::vector<rtl::Variant>& values, size_t from = 0) const;
  std::vector<rtl::Variant> StorageValues(const TRecordData& record,
                                          const std::vector<int>& fields) const;
  void CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared);
  detail::RowSetPtr Write(const std::string& sql, const std::vector<rtl::Variant>& params,
                          const TRecordData* expected, const std::vector<int>& compared,
                          bool deletes, TRecordData& stored);

  TShape FShape;
  uint64_t FLastRowId = 0;
  // The connection's Connects when the whole table was last read.
  uint64_t FReadInConnect = 0;
};

}  // namespace db

#pragma GCC visibility pop
