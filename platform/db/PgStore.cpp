// The shared rows of a PostgreSQL store: reading a table's shape and rows, and catching up on what
// the journal tells changed.
#include "platform/db/PgStore.h"

#include <cctype>

#include "platform/db/PgConnection.h"
#include "platform/db/TableShape.h"

namespace db {
namespace {

using rtl::Variant;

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

TPgStore::TPgStore(std::string connectionString) : FConnectionString(std::move(connectionString)) {}

TPgStore::~TPgStore() = default;

detail::PgTableFeed& TPgStore::Feed(const std::string& table) {
  std::lock_guard lock(FLock);
  std::unique_ptr<detail::PgTableFeed>& feed = FFeeds[table];
  if (feed == nullptr) {
    feed = std::make_unique<detail::PgTableFeed>(table);
  }
  return *feed;
}

void TPgStore::Announced(const std::string& table, std::optional<uint64_t> version) {
  std::lock_guard lock(FLock);
  const auto feed = FFeeds.find(table);
  // A table nobody has asked for yet reads its version when it is first asked.
  if (feed != FFeeds.end()) {
    feed->second->Announced(version);
  }
}

void TPgStore::Reconnected() {
  std::lock_guard lock(FLock);
  for (const auto& [table, feed] : FFeeds) {
    feed->ReadAnew();
    feed->Announced(std::nullopt);
  }
}

namespace detail {

PgShape PgShape::Read(TPgConnection& connection, const std::string& table) {
  const TRows columns = connection.Query(
      "SELECT attname, format_type(atttypid, atttypmod), attidentity FROM pg_attribute "
      "WHERE attrelid = to_regclass(?1) AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
      {QuoteIdentifier(table)}, TPreparation::Kept);
  if (columns.empty()) {
    throw EDatabaseError("no such table: " + table);
  }
  PgShape shape;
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
    TPgConnection::RaiseNoIdentity(table);
  }
  shape.ResultList = shape.Identity;
  shape.JoinedList = "t." + shape.Identity;
  for (const std::string& column : shape.Columns) {
    shape.ResultList += ", " + QuoteIdentifier(column);
    shape.JoinedList += ", t." + QuoteIdentifier(column);
  }
  return shape;
}

TRecordData PgShape::ReadRecord(const std::vector<Variant>& values, size_t from) const {
  TRecordData record;
  record.StorageKey = values[from].AsInteger();
  for (size_t field = 0; field < Types.size(); ++field) {
    const Variant& value = values[from + field + 1];
    const TFieldType type = Types[field];
    if (value.IsNull()) {
      record.Values.push_back(value);
    } else if (type == TFieldType::ftTime || type == TFieldType::ftDateTime) {
      record.Values.push_back(
          ToFieldValue(type, WithMilliseconds(value.AsString()), Columns[field]));
    } else {
      record.Values.push_back(ToFieldValue(type, value, Columns[field]));
    }
  }
  return record;
}

std::vector<Variant> PgShape::StorageValues(const TRecordData& record,
                                            const std::vector<int>& fields) const {
  std::vector<Variant> values;
  for (const int field : fields) {
    const auto index = static_cast<size_t>(field);
    const Variant& value = record.Values[index];
    const TFieldType type = Types[index];
    const bool dated =
        type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
    values.push_back(dated && !value.IsNull() ? Variant(FieldValueText(type, value)) : value);
  }
  return values;
}

void PgTableFeed::Track(TPgConnection& connection) {
  if (!FTracked.load()) {
    connection.EnsureTracked(FTable);
    FTracked.store(true);
  }
}

void PgTableFeed::Announced(std::optional<uint64_t> version) {
  if (version) {
    SetCommitted(*version);
  } else {
    FUnknown.store(true);
  }
}

RowSetPtr PgTableFeed::Open(TPgConnection& connection, const PgShape& shape) {
  // Installing triggers waits for the schema lock: not while holding the feed.
  Track(connection);
  connection.DrainNotifications();
  if (HasLatest() && !connection.InTransaction()) {
    // Committed before this connection listened, perhaps: announced to others only.
    FUnknown.store(false);
    SetCommitted(connection.ReadVersion(FTable));
  }
  std::lock_guard lock(FLock);
  if (!(shape == FShape)) {
    FShape = shape;
    ForgetLocked();
  }
  return OpenedLocked(connection);
}

uint64_t PgTableFeed::Version(TPgConnection& reader) {
  Track(reader);
  reader.DrainNotifications();
  if (reader.InTransaction()) {
    return reader.ReadVersion(FTable);
  }
  if (FUnknown.exchange(false)) {
    // An announcement after the exchange sets it again, so none goes uncounted.
    SetCommitted(reader.ReadVersion(FTable));
  }
  return Committed();
}

void PgTableFeed::Notice(TConnection& reader) {
  auto& connection = static_cast<TPgConnection&>(reader);
  connection.DrainNotifications();
  // Without latest rows the catch-up reads the version with them.
  if (HasLatest() && FUnknown.exchange(false)) {
    SetCommitted(connection.ReadVersion(FTable));
  }
}

RowSetPtr PgTableFeed::Read(TConnection& reader, const RowSet* latest, bool whole,
                            uint64_t& version) {
  auto& connection = static_cast<TPgConnection&>(reader);
  FUnknown.store(false);
  if (latest != nullptr && !whole) {
    const TRows rows =
        connection.Query(TPgConnection::JournalQuery(FTable, FShape.Identity, FShape.JoinedList),
                         {FTable, static_cast<int64_t>(latest->Version())}, TPreparation::Kept);
    if (rows.empty()) {
      TPgConnection::RaiseLostTracking(FTable);
    }
    version = static_cast<uint64_t>(rows[0][0].AsInteger());
    if (version == latest->Version()) {
      return nullptr;
    }
    if (RowSetPtr next = Journalled(*latest, rows)) {
      return next;
    }
  }
  return ReadAll(connection, latest, version);
}

RowSetPtr PgTableFeed::Journalled(const RowSet& latest, const TRows& rows) {
  const auto current = static_cast<uint64_t>(rows[0][0].AsInteger());
  const auto floor = static_cast<uint64_t>(rows[0][1].AsInteger());
  if (latest.Version() < floor || latest.Version() > current) {
    return nullptr;  // entries since are gone, or the journal started again
  }
  std::vector<RowChange> changes;
  for (const std::vector<Variant>& row : rows) {
    if (row[2].IsNull()) {
      break;  // nothing journalled since
    }
    if (row[3].IsNull()) {
      return nullptr;  // truncated
    }
    const int64_t key = row[3].AsInteger();
    changes.push_back({key, row[4].IsNull()
                                ? nullptr
                                : MakeRow(&latest, FShape.ReadRecord(row, kJournalColumns))});
  }
  return latest.With(std::move(changes), current);
}

RowSetPtr PgTableFeed::ReadAll(TPgConnection& reader, const RowSet* previous, uint64_t& version) {
  TRows rows;
  reader.ReadConsistently([&] {
    version = reader.ReadVersion(FTable);
    rows = reader.Query("SELECT " + FShape.ResultList + " FROM " + QuoteIdentifier(FTable) +
                        " ORDER BY " + FShape.Identity);
  });
  std::vector<TRecordData> records;
  records.reserve(rows.size());
  for (const std::vector<Variant>& row : rows) {
    records.push_back(FShape.ReadRecord(row));
  }
  return Made(FShape.Types, std::move(records), previous, version);
}

PendingRows PgTableFeed::AfterWrite(TPgConnection& writer, int64_t key, const TRecordData* stored) {
  std::unique_lock lock(FLock);
  RowSetPtr next;
  if (FLatest != nullptr) {
    // The write's trigger holds the table's version row until the commit, so every other entry
    // since the latest rows is committed and counted here.
    const TRows rows = writer.Query(
        "SELECT version, floor, (SELECT count(*) FROM dataset_changes WHERE table_name = ?1 AND "
        "seq > ?2) FROM dataset_versions WHERE table_name = ?1",
        {FTable, static_cast<int64_t>(FLatest->Version())}, TPreparation::Kept);
    if (rows.empty()) {
      TPgConnection::RaiseLostTracking(FTable);
    }
    const bool aloneSince = rows[0][2].AsInteger() == 1 &&
                            static_cast<uint64_t>(rows[0][1].AsInteger()) <= FLatest->Version();
    if (aloneSince) {
      next = FLatest->With({{key, stored != nullptr ? MakeRow(FLatest.get(), *stored) : nullptr}},
                           static_cast<uint64_t>(rows[0][0].AsInteger()));
    }
  }
  if (next == nullptr) {
    // Others wrote since the latest rows, or there are none: the rows as this write leaves them.
    uint64_t version = 0;
    next = Read(writer, FLatest.get(), false, version);
  }
  return PendingRows(std::move(lock), *this, std::move(next));
}

}  // namespace detail
}  // namespace db
