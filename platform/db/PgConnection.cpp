// Connecting to a PostgreSQL server, running statements with bound values, transactions and the
// announcements of changed tables.
#include "platform/db/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/db/DataSet.h"
#include "platform/db/PgTable.h"
#include "platform/rtl/ClassBuilder.h"

namespace db {
namespace {

using rtl::Variant;

constexpr const char* kChannel = "dataset_changes";
// The advisory lock of schema work: the data layer's tracking and a host's LockSchema.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7305521482)";

// The journal of changed rows, each table's version and the floor below which its journal is no
// longer whole. One statement trigger per event journals the identities of the rows it changed
// (both the old and the new one of an update; none, meaning every row, for a truncate), sets the
// table's version to the last entry's number, drops the table's entries that fell out of the
// window and announces the table once. The version row is locked first, so that a table's entries
// are numbered in the order their transactions commit.
std::string TrackingSchema() {
  return R"(
CREATE TABLE IF NOT EXISTS dataset_versions (table_name text PRIMARY KEY, version bigint NOT NULL,
  floor bigint NOT NULL DEFAULT 0);
ALTER TABLE dataset_versions ADD COLUMN IF NOT EXISTS floor bigint NOT NULL DEFAULT 0;
CREATE SEQUENCE IF NOT EXISTS dataset_version_seq;
CREATE TABLE IF NOT EXISTS dataset_changes (seq bigint PRIMARY KEY, table_name text NOT NULL,
  row_id bigint);
CREATE INDEX IF NOT EXISTS dataset_changes_table ON dataset_changes (table_name, seq);
CREATE OR REPLACE FUNCTION dataset_journal() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  journalled bigint;
  last bigint;
  cut bigint;
  kept_from bigint;
BEGIN
  SELECT floor INTO cut FROM dataset_versions WHERE table_name = TG_TABLE_NAME FOR UPDATE;
  IF TG_OP = 'TRUNCATE' THEN
    INSERT INTO dataset_changes VALUES (nextval('dataset_version_seq'), TG_TABLE_NAME, NULL);
  ELSE
    EXECUTE format('INSERT INTO dataset_changes SELECT nextval(''dataset_version_seq''), $1, id '
                   'FROM (SELECT %1$I AS id FROM %2$s) AS changed',
                   TG_ARGV[0], CASE TG_OP WHEN 'INSERT' THEN 'new_rows' WHEN 'DELETE' THEN 'old_rows'
                   ELSE format('old_rows UNION SELECT %I FROM new_rows', TG_ARGV[0]) END)
      USING TG_TABLE_NAME;
  END IF;
  GET DIAGNOSTICS journalled = ROW_COUNT;
  IF journalled = 0 THEN
    RETURN NULL;
  END IF;
  last := currval('dataset_version_seq');
  kept_from := greatest(cut, last - )" +
         std::to_string(TPgConnection::kJournalWindow) + R"();
  -- Only the entries that fell out now: those below the old floor are gone already, and a scan
  -- from the table's first entry would pass every deleted one the index still holds.
  DELETE FROM dataset_changes WHERE table_name = TG_TABLE_NAME AND seq > cut AND seq <= kept_from;
  UPDATE dataset_versions SET version = last, floor = kept_from WHERE table_name = TG_TABLE_NAME;
  PERFORM pg_notify('dataset_changes', last || ' ' || TG_TABLE_NAME);
  RETURN NULL;
END $$;
)";
}

// The table and version an announcement names ("<version> <table>"); one that names the table
// alone tells no version.
std::pair<std::string, std::optional<uint64_t>> Announcement(std::string_view payload) {
  size_t digits = 0;
  while (digits < payload.size() && std::isdigit(static_cast<unsigned char>(payload[digits]))) {
    ++digits;
  }
  if (digits == 0 || digits >= payload.size() || payload[digits] != ' ') {
    return {std::string(payload), std::nullopt};
  }
  return {std::string(payload.substr(digits + 1)),
          std::strtoull(std::string(payload.substr(0, digits)).c_str(), nullptr, 10)};
}

// The server's message without its trailing line break.
std::string Trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// `sql` with ?n written as $n outside literals, quoted names and comments; `count` receives the
// highest n.
std::string NumberedParameters(std::string_view sql, size_t& count) {
  std::string out;
  out.reserve(sql.size());
  count = 0;
  size_t i = 0;
  const auto copyUntil = [&](std::string_view end) {
    const size_t stop = sql.find(end, i);
    const size_t to = stop == std::string_view::npos ? sql.size() : stop + end.size();
    out.append(sql.substr(i, to - i));
    i = to;
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      out += c;
      ++i;
      copyUntil(std::string_view(&c, 1));  // a doubled quote reads as two quoted runs
    } else if (sql.substr(i, 2) == "--") {
      copyUntil("\n");
    } else if (sql.substr(i, 2) == "/*") {
      copyUntil("*/");
    } else if (c == '?' && i + 1 < sql.size() &&
               std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      size_t end = i + 1;
      size_t number = 0;
      while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) {
        number = number * 10 + static_cast<size_t>(sql[end] - '0');
        ++end;
      }
      count = std::max(count, number);
      out += '$';
      out.append(sql.substr(i + 1, end - i - 1));
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// A value as PostgreSQL reads it from text; nullopt for Null.
std::optional<std::string> ParameterText(const Variant& value) {
  switch (value.VarType()) {
    case rtl::TVarType::Empty:
    case rtl::TVarType::Null:
      return std::nullopt;
    case rtl::TVarType::Boolean:
      return value.AsBoolean() ? "true" : "false";
    case rtl::TVarType::Float: {
      char text[32];
      std::snprintf(text, sizeof text, "%.17g", value.AsFloat());
      return text;
    }
    case rtl::TVarType::Date:
      return rtl::DateTimeToISO(value.AsDateTime());
    case rtl::TVarType::Array:
      throw EDatabaseError("An array cannot be a statement's parameter");
    default:
      return value.AsString();
  }
}

// A result value as the engine's type gives it (Boolean, Integer, Float, else its text).
Variant ResultValue(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column) != 0) {
    return Variant::Null();
  }
  const char* text = PQgetvalue(result, row, column);
  constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
                kNumeric = 1700;
  switch (PQftype(result, column)) {
    case kBool:
      return text[0] == 't';
    case kInt8:
    case kInt2:
    case kInt4:
      return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return std::strtod(text, nullptr);
    default:
      return std::string(text);
  }
}

}  // namespace

namespace detail {
void PgResultFree::operator()(pg_result* result) const {
  PQclear(result);
}
}  // namespace detail

const rtl::TClassInfo& TPgConnection::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TPgConnection, TConnection>("TPgConnection")
          .Property("ConnectionString", &TPgConnection::GetConnectionString,
                    &TPgConnection::SetConnectionString)
          .Property("PasswordFile", &TPgConnection::GetPasswordFile,
                    &TPgConnection::SetPasswordFile)
          .Property("Connected", &TPgConnection::GetConnected, &TPgConnection::SetConnected)
          .Default(false);
  return info;
}

TPgConnection::TPgConnection(rtl::TComponent* owner) : TConnection(owner) {}

TPgConnection::~TPgConnection() {
  Close();
}

void TPgConnection::SetConnectionString(const std::string& value) {
  if (value == FConnectionString) {
    return;
  }
  if (GetConnected()) {
    throw EDatabaseError("Cannot change the database of an open connection");
  }
  if (FStore.Host() != nullptr) {
    throw EDatabaseError("Cannot change the database of a connection to a store");
  }
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(value.c_str(), &error);
  if (options == nullptr) {
    const std::string reason = Trimmed(error);
    PQfreemem(error);
    throw EDatabaseError("The connection string cannot be read: " + reason);
  }
  bool password = false;
  for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    password =
        password || (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr);
  }
  PQconninfoFree(options);
  if (password) {
    throw EDatabaseError(
        "The connection string holds a password; give it in a password file instead "
        "(PasswordFile, or PGPASSFILE)");
  }
  FConnectionString = value;
}

void TPgConnection::SetStore(TPgStore* value) {
  FStore.SetHost(value, GetConnected(), FConnectionString);
}

TPgStore& TPgConnection::Store() {
  return FStore.InUse(FConnectionString);
}

void TPgConnection::SetPasswordFile(const std::string& value) {
  if (value != FPasswordFile && GetConnected()) {
    throw EDatabaseError("Cannot change the password file of an open connection");
  }
  FPasswordFile = value;
}

std::string TPgConnection::Where() const {
  if (FConnection == nullptr) {
    return "the database server";
  }
  const char* host = PQhost(FConnection);
  const char* port = PQport(FConnection);
  return std::string("the database server at ") + (host != nullptr ? host : "?") + " port " +
         (port != nullptr ? port : "?");
}

void TPgConnection::Connect() {
  if (ShouldFail()) {
    throw EDatabaseError("Cannot connect to the database server: injected fault");
  }
  const char* keywords[] = {"dbname", "passfile", "connect_timeout", nullptr};
  const char* values[] = {FConnectionString.c_str(),
                          FPasswordFile.empty() ? nullptr : FPasswordFile.c_str(), "10", nullptr};
  FConnection = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(FConnection) != CONNECTION_OK) {
    const std::string message =
        "Cannot connect to " + Where() + ": " + Trimmed(PQerrorMessage(FConnection));
    Disconnect();
    throw EDatabaseError(message);
  }
  try {
    RunScript(
        "SET TimeZone = 'UTC'; SET DateStyle = 'ISO, YMD'; SET client_encoding = 'UTF8'; "
        "SET client_min_messages = 'warning'; LISTEN " +
        QuoteIdentifier(kChannel));
  } catch (...) {
    Disconnect();
    throw;
  }
  if (FConnects++ > 0) {
    // What was announced while this connection was away it did not hear.
    Store().Reconnected();
  }
}

void TPgConnection::Disconnect() {
  if (FConnection != nullptr) {
    PQfinish(FConnection);
    FConnection = nullptr;
  }
  FPrepared.clear();
}

void TPgConnection::Open() {
  if (!GetConnected()) {
    Connect();
  }
}

void TPgConnection::Close() {
  CloseDataSets();
  FHostTransaction = false;
  Disconnect();
}

void TPgConnection::RaiseLost() const {
  throw EDatabaseError("The connection to " + Where() +
                       " was lost inside a transaction, whose work is gone; roll it back");
}

pg_conn* TPgConnection::Usable() {
  if (FConnection == nullptr) {
    Connect();
  } else if (PQstatus(FConnection) == CONNECTION_BAD) {
    if (FHostTransaction) {
      RaiseLost();
    }
    // Every data set reads its table anew at its next check: the versions are forgotten.
    Disconnect();
    Connect();
  }
  return FConnection;
}

detail::PgResult TPgConnection::Run(std::string_view sql, const std::vector<Variant>& params,
                                    TPreparation preparation) {
  try {
    return Send(sql, params, preparation);
  } catch (const EPgError&) {
    // Outside any transaction nothing is lost when the server went away: connect and try again.
    if (FConnection == nullptr || PQstatus(FConnection) != CONNECTION_BAD || FHostTransaction ||
        FSentInTransaction) {
      throw;
    }
  }
  return Send(sql, params, preparation);
}

detail::PgResult TPgConnection::Send(std::string_view sql, const std::vector<Variant>& params,
                                     TPreparation preparation) {
  pg_conn* connection = Usable();
  FSentInTransaction = PQtransactionStatus(connection) != PQTRANS_IDLE;
  if (ShouldFail()) {
    throw EPgError("injected fault", "58030");
  }
  detail::PgResult result;
  {
    size_t count = 0;
    const std::string text = NumberedParameters(sql, count);
    if (params.size() > count) {
      throw EDatabaseError("The statement has " + std::to_string(count) + " parameters, " +
                           std::to_string(params.size()) + " values were given");
    }
    std::vector<std::optional<std::string>> texts(count);
    std::vector<const char*> values(count, nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      texts[i] = ParameterText(params[i]);
      values[i] = texts[i] ? texts[i]->c_str() : nullptr;
    }
    const int n = static_cast<int>(count);
    if (preparation == TPreparation::Kept) {
      auto kept = FPrepared.find(text);
      if (kept == FPrepared.end()) {
        const std::string name = "kept" + std::to_string(FPrepared.size() + 1);
        detail::PgResult prepared(PQprepare(connection, name.c_str(), text.c_str(), n, nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
          result = std::move(prepared);
        } else {
          kept = FPrepared.emplace(text, name).first;
        }
      }
      if (!result) {
        result = Execute(connection, kept->second.c_str(), text, n, values.data());
      }
    } else {
      result = Execute(connection, nullptr, text, n, values.data());
    }
  }
  TakeAnnouncements();
  return Checked(std::move(result));
}

detail::PgResult TPgConnection::Execute(pg_conn* connection, const char* prepared,
                                        const std::string& text, int count,
                                        const char* const* values) {
  if (FPendingBegin == nullptr) {
    return detail::PgResult(
        prepared != nullptr
            ? PQexecPrepared(connection, prepared, count, values, nullptr, nullptr, 0)
            : PQexecParams(connection, text.c_str(), count, nullptr, values, nullptr, nullptr, 0));
  }
  // The transaction's start and its first statement in one round trip: when the start fails, the
  // server skips the statement.
  detail::PgResult began;
  detail::PgResult result;
  if (PQenterPipelineMode(connection) == 1) {
    const bool sent =
        PQsendQueryParams(connection, FPendingBegin, 0, nullptr, nullptr, nullptr, nullptr, 0) ==
            1 &&
        (prepared != nullptr
             ? PQsendQueryPrepared(connection, prepared, count, values, nullptr, nullptr, 0)
             : PQsendQueryParams(connection, text.c_str(), count, nullptr, values, nullptr, nullptr,
                                 0)) == 1 &&
        PQpipelineSync(connection) == 1;
    if (sent) {
      began = PipelineResult(connection);
      result = PipelineResult(connection);
      detail::PgResult synced(PQgetResult(connection));
    }
    PQexitPipelineMode(connection);
  }
  if (PQresultStatus(began.get()) != PGRES_COMMAND_OK) {
    return began;
  }
  FPendingBegin = nullptr;
  return result;
}

detail::PgResult TPgConnection::PipelineResult(pg_conn* connection) {
  detail::PgResult result(PQgetResult(connection));
  if (result != nullptr) {
    // A statement's results end with a null.
    while (pg_result* more = PQgetResult(connection)) {
      PQclear(more);
    }
  }
  return result;
}

detail::PgResult TPgConnection::Checked(detail::PgResult result) const {
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    std::string message = Trimmed(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY));
    if (message.empty() && (FHostTransaction || FSentInTransaction)) {
      RaiseLost();
    }
    if (message.empty()) {
      message = "Lost " + Where() + ": " + Trimmed(PQerrorMessage(FConnection));
    }
    throw EPgError(message, state != nullptr ? state : "08006");
  }
  return result;
}

void TPgConnection::RunScript(std::string_view sql) {
  pg_conn* connection = Usable();
  FSentInTransaction = PQtransactionStatus(connection) != PQTRANS_IDLE;
  if (ShouldFail()) {
    throw EPgError("injected fault", "58030");
  }
  std::string script(sql);
  if (FPendingBegin != nullptr) {
    script = std::string(std::exchange(FPendingBegin, nullptr)) + "; " + script;
  }
  detail::PgResult result(PQexec(connection, script.c_str()));
  TakeAnnouncements();
  Checked(std::move(result));
}

void TPgConnection::ExecSQL(std::string_view sql) {
  RunScript(sql);
}

void TPgConnection::ExecSQL(std::string_view sql, const std::vector<Variant>& params) {
  Run(sql, params);
}

TRows TPgConnection::Query(std::string_view sql, const std::vector<Variant>& params,
                           TPreparation preparation) {
  const detail::PgResult result = Run(sql, params, preparation);
  TRows rows(static_cast<size_t>(PQntuples(result.get())));
  const int columns = PQnfields(result.get());
  for (size_t row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < columns; ++column) {
      rows[row].push_back(ResultValue(result.get(), static_cast<int>(row), column));
    }
  }
  return rows;
}

void TPgConnection::StartTransaction() {
  Run("BEGIN");
  FHostTransaction = true;
}

void TPgConnection::Commit() {
  const detail::PgResult result = Run("COMMIT");
  FHostTransaction = false;
  if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
    throw EDatabaseError("The transaction was rolled back, since a statement in it failed");
  }
}

void TPgConnection::Rollback() {
  FHostTransaction = false;
  if (FConnection != nullptr && PQstatus(FConnection) == CONNECTION_OK) {
    Run("ROLLBACK");
  }
}

bool TPgConnection::InTransaction() const {
  if (FConnection == nullptr) {
    return false;
  }
  const PGTransactionStatusType status = PQtransactionStatus(FConnection);
  return FHostTransaction || FPendingBegin != nullptr || status == PQTRANS_INTRANS ||
         status == PQTRANS_INERROR;
}

void TPgConnection::Control(std::string_view sql) {
  if (sql == BeginWrite() || sql == BeginRead()) {
    Usable();
    if (ShouldFail()) {
      throw EPgError("injected fault", "58030");
    }
    FPendingBegin = sql == BeginWrite() ? BeginWrite() : BeginRead();
  } else if (sql == "COMMIT" && FPendingBegin != nullptr) {
    FPendingBegin = nullptr;  // nothing was sent
  } else {
    Run(sql);
  }
}

void TPgConnection::RollBack(bool savepoint) {
  if (!savepoint && std::exchange(FPendingBegin, nullptr) != nullptr) {
    return;  // nothing was sent
  }
  if (FConnection == nullptr || PQstatus(FConnection) != CONNECTION_OK) {
    return;
  }
  PQclear(PQexec(FConnection, savepoint ? "ROLLBACK TO post; RELEASE post" : "ROLLBACK"));
}

void TPgConnection::LockSchema() {
  Run(kSchemaLock);
}

void TPgConnection::DrainNotifications() {
  if (FConnection == nullptr) {
    return;
  }
  if (PQconsumeInput(FConnection) == 0 || PQstatus(FConnection) == CONNECTION_BAD) {
    if (!FHostTransaction) {
      Usable();
    }
    return;
  }
  TakeAnnouncements();
}

void TPgConnection::TakeAnnouncements() {
  const int own = PQbackendPID(FConnection);
  while (PGnotify* notice = PQnotifies(FConnection)) {
    // Own ones too: the host's own SQL and cascades change tables behind the data sets.
    const auto [table, version] = Announcement(notice->extra);
    Store().Announced(table, version);
    FAnnounced = FAnnounced || notice->be_pid != own;
    PQfreemem(notice);
  }
}

bool TPgConnection::AwaitAnnouncement(int milliseconds) {
  Usable();
  DrainNotifications();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!FAnnounced && FConnection != nullptr && PQstatus(FConnection) == CONNECTION_OK) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd socket{PQsocket(FConnection), POLLIN, 0};
    poll(&socket, 1, static_cast<int>(left.count()));
    DrainNotifications();
  }
  const bool announced = FAnnounced;
  FAnnounced = false;
  return announced;
}

bool TPgConnection::IsTracked(const std::string& quoted) {
  const TRows rows = Query(
      "SELECT count(*) FROM pg_trigger WHERE tgrelid = to_regclass(?1) AND tgname IN "
      "('dataset_journal_insert', 'dataset_journal_update', 'dataset_journal_delete', "
      "'dataset_journal_truncate')",
      {quoted});
  return rows.front().front().AsInteger() == 4;
}

std::string TPgConnection::IdentityOf(const std::string& table) {
  const TRows rows = Query(
      "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?1) AND attnum > 0 AND NOT "
      "attisdropped AND attidentity <> '' ORDER BY attnum LIMIT 1",
      {QuoteIdentifier(table)});
  if (rows.empty()) {
    RaiseNoIdentity(table);
  }
  return rows.front().front().AsString();
}

std::string TPgConnection::Literal(const std::string& text) {
  char* escaped = PQescapeLiteral(Usable(), text.c_str(), text.size());
  if (escaped == nullptr) {
    throw EDatabaseError("Cannot write a name as text: " + Trimmed(PQerrorMessage(FConnection)));
  }
  std::string literal = escaped;
  PQfreemem(escaped);
  return literal;
}

void TPgConnection::RaiseNoIdentity(const std::string& table) {
  throw EDatabaseError("Table '" + table +
                       "' has no identity column (bigint GENERATED ALWAYS AS IDENTITY) for its "
                       "data sets to know its rows by");
}

void TPgConnection::EnsureTracked(const std::string& table) {
  const std::string quoted = QuoteIdentifier(table);
  if (!IsTracked(quoted)) {
    WriteAtomically([&] {
      Run(kSchemaLock);
      if (IsTracked(quoted)) {
        return;  // another connection was first
      }
      const std::string identity = Literal(IdentityOf(table));
      RunScript(TrackingSchema());
      // What changed before the triggers is in no journal: every reader reads the table anew.
      Run("INSERT INTO dataset_versions (table_name, version, floor) SELECT ?1, v, v FROM "
          "nextval('dataset_version_seq') AS v ON CONFLICT (table_name) DO UPDATE SET version = "
          "EXCLUDED.version, floor = EXCLUDED.floor",
          {table});
      std::string triggers = "DROP TRIGGER IF EXISTS dataset_track ON " + quoted + ";";
      const std::pair<const char*, const char*> events[] = {
          {"insert", "REFERENCING NEW TABLE AS new_rows"},
          {"update", "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows"},
          {"delete", "REFERENCING OLD TABLE AS old_rows"},
          {"truncate", ""},
      };
      for (const auto& [event, transition] : events) {
        triggers += std::string("CREATE OR REPLACE TRIGGER dataset_journal_") + event + " AFTER " +
                    event + " ON " + quoted + " " + transition +
                    " FOR EACH STATEMENT EXECUTE FUNCTION dataset_journal(" + identity + ");";
      }
      RunScript(triggers);
    });
  }
}

uint64_t TPgConnection::ReadVersion(const std::string& table) {
  const TRows rows = Query("SELECT version FROM dataset_versions WHERE table_name = ?1", {table},
                           TPreparation::Kept);
  if (rows.empty()) {
    RaiseLostTracking(table);
  }
  return static_cast<uint64_t>(rows.front().front().AsInteger());
}

void TPgConnection::RaiseLostTracking(const std::string& table) {
  throw EDatabaseError("The table " + table + " has lost its change tracking");
}

std::string TPgConnection::JournalQuery(const std::string& table, const std::string& identity,
                                        const std::string& columns) {
  return "WITH v AS (SELECT version, floor FROM dataset_versions WHERE table_name = ?1), "
         "c AS (SELECT row_id, TRUE AS journalled FROM dataset_changes WHERE table_name = ?1 AND "
         "seq > ?2 AND ?2 >= (SELECT floor FROM v) GROUP BY row_id) "
         "SELECT v.version, v.floor, c.journalled, c.row_id, " +
         columns + " FROM v LEFT JOIN c ON TRUE LEFT JOIN " + QuoteIdentifier(table) +
         " AS t ON t." + identity + " = c.row_id";
}

uint64_t TPgConnection::CommittedVersions(const std::vector<std::string>& tables) {
  if (tables.empty()) {
    return 0;
  }
  std::string list;
  std::vector<Variant> names;
  for (const std::string& table : tables) {
    Store().Feed(table).Track(*this);
    names.emplace_back(table);
    list += (list.empty() ? "?" : ", ?") + std::to_string(names.size());
  }
  const TRows sum =
      Query("SELECT COALESCE(sum(version), 0)::bigint FROM dataset_versions WHERE table_name IN (" +
                list + ")",
            names, TPreparation::Kept);
  return static_cast<uint64_t>(sum.front().front().AsInteger());
}

uint64_t TPgConnection::TableVersion(const std::string& table) {
  return Store().Feed(table).Version(*this);
}

bool TPgConnection::TableExists(const std::string& table) {
  return !Query("SELECT 1 FROM pg_class WHERE oid = to_regclass(?1) AND relkind IN ('r', 'p')",
                {QuoteIdentifier(table)})
              .empty();
}

std::string TPgConnection::IdentityColumn() const {
  return RowIdentity() + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ";
}

TDataSet* TPgConnection::NewTable(rtl::TComponent* owner, const std::string& table) {
  auto* dataSet = new TPgTable(owner);
  dataSet->SetConnection(this);
  dataSet->SetTableName(table);
  return dataSet;
}

}  // namespace db
