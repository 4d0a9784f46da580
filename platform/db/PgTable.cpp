// Reading a PostgreSQL table into a data set and writing its posts and deletes back.
#include "platform/db/PgTable.h"

#include <limits>

#include "platform/db/TableShape.h"
#include "platform/rtl/ClassBuilder.h"

namespace db {
namespace {

using rtl::Variant;

// The version of rows that hold posts of a host's transaction not yet committed: no table has it,
// so the next check after the transaction reads the table anew.
constexpr uint64_t kUncommitted = std::numeric_limits<uint64_t>::max();

// The columns of a journal catch-up's rows before the record's (TPgConnection::JournalQuery).
constexpr size_t kJournalColumns = 4;

// "12:30:00.123456" as "12:30:00.123": the fields hold milliseconds.
std::string WithMilliseconds(std::string text) {
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    size_t end = dot + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    std::string digits = text.substr(dot + 1, end - dot - 1);
    digits.resize(3, '0');
    text = text.substr(0, dot + 1) + digits + text.substr(end);
  }
  return text;
}

}  // namespace

const rtl::TClassInfo& TPgTable::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TPgTable, TDataSet>("TPgTable")
          .Reference("Connection", &TPgTable::GetConnection, &TPgTable::SetConnection)
          .Property("TableName", &TPgTable::GetTableName, &TPgTable::SetTableName);
  return info;
}

TPgTable::TPgTable(rtl::TComponent* owner) : TConnectedTable(owner) {}

void TPgTable::UpdateFieldDefs() {
  const TRows columns = RequireConnection().Query(
      "SELECT attname, format_type(atttypid, atttypmod), attidentity FROM pg_attribute "
      "WHERE attrelid = to_regclass(?1) AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
      {QuoteIdentifier(FTableName)}, TPreparation::Kept);
  if (columns.empty()) {
    throw EDatabaseError("no such table: " + FTableName);
  }
  TShape shape;
  for (const std::vector<Variant>& column : columns) {
    const std::string name = column[0].AsString();
    if (column[2].AsString().empty()) {
      shape.Columns.push_back(name);
      shape.Types.push_back(FieldTypeOfDeclaredType(column[1].AsString()));
    } else if (shape.Identity.empty()) {
      shape.Identity = QuoteIdentifier(name);
    }
  }
  if (shape.Identity.empty()) {
    TPgConnection::RaiseNoIdentity(FTableName);
  }
  shape.ResultList = shape.Identity;
  shape.JoinedList = "t." + shape.Identity;
  for (const std::string& column : shape.Columns) {
    shape.ResultList += ", " + QuoteIdentifier(column);
    shape.JoinedList += ", t." + QuoteIdentifier(column);
  }
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  for (size_t i = 0; i < shape.Columns.size(); ++i) {
    defs.Add(shape.Columns[i], shape.Types[i]);
  }
  FShape = std::move(shape);
}

TRecordData TPgTable::ReadRecord(const std::vector<Variant>& values, size_t from) const {
  TRecordData record;
  record.StorageKey = values[from].AsInteger();
  for (size_t field = 0; field < FShape.Types.size(); ++field) {
    const Variant& value = values[from + field + 1];
    const TFieldType type = FShape.Types[field];
    if (value.IsNull()) {
      record.Values.push_back(value);
    } else if (type == TFieldType::ftTime || type == TFieldType::ftDateTime) {
      record.Values.push_back(
          ToFieldValue(type, WithMilliseconds(value.AsString()), FShape.Columns[field]));
    } else {
      record.Values.push_back(ToFieldValue(type, value, FShape.Columns[field]));
    }
  }
  return record;
}

std::vector<Variant> TPgTable::StorageValues(const TRecordData& record,
                                             const std::vector<int>& fields) const {
  std::vector<Variant> values;
  for (const int field : fields) {
    const auto index = static_cast<size_t>(field);
    const Variant& value = record.Values[index];
    const TFieldType type = FShape.Types[index];
    const bool dated =
        type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
    values.push_back(dated && !value.IsNull() ? Variant(FieldValueText(type, value)) : value);
  }
  return values;
}

detail::RowPtr TPgTable::MakeRow(const detail::RowSet* shown, TRecordData data) {
  const detail::Row* known = shown == nullptr ? nullptr : shown->Find(data.StorageKey);
  const uint64_t id = known != nullptr ? known->Id : ++FLastRowId;
  return std::make_shared<const detail::Row>(detail::Row{std::move(data), id});
}

detail::RowSetPtr TPgTable::ReadAll(const detail::RowSetPtr& shown, uint64_t version) {
  const TRows rows =
      RequireConnection().Query("SELECT " + FShape.ResultList + " FROM " +
                                QuoteIdentifier(FTableName) + " ORDER BY " + FShape.Identity);
  std::vector<detail::RowPtr> records;
  records.reserve(rows.size());
  for (size_t row = 0; row < rows.size(); ++row) {
    records.push_back(MakeRow(shown.get(), ReadRecord(rows[row])));
  }
  detail::RowSetPtr next = detail::RowSet::Make(FShape.Types, std::move(records), version);
  FReadInConnect = RequireConnection().Connects();
  if (shown != nullptr) {
    for (const detail::KeySpec& spec : shown->IndexSpecs()) {
      next = next->WithIndex(spec);
    }
  }
  return next;
}

detail::RowSetPtr TPgTable::ReadStorage() {
  TPgConnection& connection = RequireConnection();
  UpdateFieldDefs();
  connection.EnsureTracked(FTableName);
  detail::RowSetPtr rows;
  connection.ReadConsistently(
      [&] { rows = ReadAll(nullptr, connection.ReadVersion(FTableName, false)); });
  return rows;
}

detail::RowSetPtr TPgTable::LatestRows(const detail::RowSetPtr& shown) {
  TPgConnection& connection = RequireConnection();
  if (connection.InTransaction()) {
    return shown;
  }
  if (connection.TableVersion(FTableName) == shown->Version() &&
      FReadInConnect == connection.Connects()) {
    return shown;
  }
  return CaughtUp(shown);
}

detail::RowSetPtr TPgTable::CaughtUp(const detail::RowSetPtr& shown) {
  TPgConnection& connection = RequireConnection();
  if (shown->Version() != kUncommitted) {
    const TRows rows = connection.Query(
        TPgConnection::JournalQuery(FTableName, FShape.Identity, FShape.JoinedList),
        {FTableName, static_cast<int64_t>(shown->Version())}, TPreparation::Kept);
    // Checked after the statement, which connects again when the server went away.
    if (rows.empty()) {
      throw EDatabaseError("The table " + FTableName + " has lost its change tracking");
    }
    if (FReadInConnect == connection.Connects()) {
      if (detail::RowSetPtr next = Journalled(shown, rows)) {
        return next;
      }
    }
  }
  detail::RowSetPtr rows;
  connection.ReadConsistently(
      [&] { rows = ReadAll(shown, connection.ReadVersion(FTableName, false)); });
  return rows;
}

detail::RowSetPtr TPgTable::Journalled(const detail::RowSetPtr& shown, const TRows& rows) {
  const auto current = static_cast<uint64_t>(rows[0][0].AsInteger());
  const auto floor = static_cast<uint64_t>(rows[0][1].AsInteger());
  if (shown->Version() < floor || shown->Version() > current) {
    return nullptr;  // entries since are gone, or the journal started again
  }
  std::vector<detail::RowChange> changes;
  for (const std::vector<Variant>& row : rows) {
    if (row[2].IsNull()) {
      break;  // nothing journalled since
    }
    if (row[3].IsNull()) {
      return nullptr;  // truncated
    }
    const int64_t key = row[3].AsInteger();
    changes.push_back(
        {key, row[4].IsNull() ? nullptr : MakeRow(shown.get(), ReadRecord(row, kJournalColumns))});
  }
  return shown->With(std::move(changes), current);
}

uint64_t TPgTable::GetStorageVersion() {
  return RequireConnection().TableVersion(FTableName);
}

void TPgTable::CheckUnchanged(const TRecordData& expected, const std::vector<int>& compared) {
  const TRows rows = RequireConnection().Query("SELECT " + FShape.ResultList + " FROM " +
                                                   QuoteIdentifier(FTableName) + " WHERE " +
                                                   FShape.Identity + " = ?1 FOR UPDATE",
                                               {expected.StorageKey}, TPreparation::Kept);
  if (rows.empty()) {
    throw EDatabaseError(kRecordChanged);
  }
  const TRecordData stored = ReadRecord(rows.front());
  for (const int field : compared) {
    const auto index = static_cast<size_t>(field);
    if (!(stored.Values[index] == expected.Values[index])) {
      throw EDatabaseError(kRecordChanged);
    }
  }
}

detail::RowSetPtr TPgTable::Write(const std::string& sql, const std::vector<Variant>& params,
                                  const TRecordData* expected, const std::vector<int>& compared,
                                  bool deletes, TRecordData& stored) {
  TPgConnection& connection = RequireConnection();
  const detail::RowSetPtr& shown = ShownRows();
  const bool hosts = connection.InTransaction();
  detail::RowSetPtr next;
  uint64_t after = 0;
  connection.WriteAtomically([&] {
    // Locked until the write commits, so that no other writer of the table comes between.
    const uint64_t before = hosts ? kUncommitted : connection.ReadVersion(FTableName, true);
    if (expected != nullptr) {
      CheckUnchanged(*expected, compared);
    }
    const TRows rows = connection.Query(sql, params, TPreparation::Kept);
    if (rows.empty()) {
      throw EDatabaseError(kRecordChanged);
    }
    stored = ReadRecord(rows.front());
    if (hosts) {
      after = kUncommitted;
    } else if (before != shown->Version()) {
      next = CaughtUp(shown);  // others wrote since: the rows as this write leaves them
      after = next->Version();
      return;
    } else {
      after = connection.ReadVersion(FTableName, false);
    }
    next =
        shown->With({{stored.StorageKey, deletes ? nullptr : MakeRow(shown.get(), stored)}}, after);
  });
  if (!hosts) {
    connection.NoteVersion(FTableName, after);
  }
  return next;
}

detail::RowSetPtr TPgTable::InsertStored(TRecordData& record, const std::vector<bool>& assigned) {
  const std::vector<int> fields = ChosenFields(assigned);
  std::string sql = "INSERT INTO " + QuoteIdentifier(FTableName);
  if (fields.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    std::string columns;
    std::string values;
    for (size_t i = 0; i < fields.size(); ++i) {
      columns +=
          (i == 0 ? "" : ", ") + QuoteIdentifier(FShape.Columns[static_cast<size_t>(fields[i])]);
      values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    sql += " (" + columns + ") VALUES (" + values + ")";
  }
  return Write(sql + " RETURNING " + FShape.ResultList, StorageValues(record, fields), nullptr, {},
               false, record);
}

detail::RowSetPtr TPgTable::UpdateStored(TRecordData& record, const TRecordData& old,
                                         const std::vector<bool>& changed) {
  const std::vector<int> fields = ChosenFields(changed);
  std::vector<Variant> params = StorageValues(record, fields);
  std::string assignments;
  for (size_t i = 0; i < fields.size(); ++i) {
    assignments += (i == 0 ? "" : ", ") +
                   QuoteIdentifier(FShape.Columns[static_cast<size_t>(fields[i])]) + " = ?" +
                   std::to_string(i + 1);
  }
  params.emplace_back(record.StorageKey);
  const std::string sql = "UPDATE " + QuoteIdentifier(FTableName) + " SET " + assignments +
                          " WHERE " + FShape.Identity + " = ?" + std::to_string(params.size()) +
                          " RETURNING " + FShape.ResultList;
  return Write(sql, params, &old, fields, false, record);
}

detail::RowSetPtr TPgTable::DeleteStored(const TRecordData& record) {
  const std::string sql = "DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " +
                          FShape.Identity + " = ?1 RETURNING " + FShape.ResultList;
  TRecordData stored;
  return Write(sql, {Variant(record.StorageKey)}, &record, EveryField(), true, stored);
}

}  // namespace db
