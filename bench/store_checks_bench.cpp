// What a signed-in session's requests ask the store, on SQLite and on PostgreSQL beside it, over a
// store imported from a bench data set: the store's part of a sign-in (the user's row read, then
// the sign-in counted; the password's own work is timed apart), a permission check while nothing
// changed and the first one after another connection revoked or granted one of the user's
// permissions, and the per-request session check (is the user still there and enabled). On
// PostgreSQL each of them asks the server, so that another machine's change holds at the next
// one; the goal there is 1 ms each. The server is the one IWSEC_PG names (its password file
// IWSEC_PG_PASSFILE), in a database of the bench's own; without it only SQLite is measured.
//   store_checks_bench DATA_SET_DIR    e.g. ../shared/bench-data/L
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/demo/DemoStore.h"
#include "core/DefaultStore.h"
#include "core/Passwords.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/testing/PgDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 2000;
constexpr const char* kPassword = "bench-user-password";

// Median, 99th percentile and largest of the times `question` takes over kSamples calls.
void PrintSpread(const char* what, const std::function<void(int sample)>& question) {
  std::vector<double> us;
  for (int i = 0; i < kSamples; ++i) {
    const auto start = Clock::now();
    question(i);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  std::printf("  %s: median %.1f us, p99 %.1f us, max %.1f us\n", what, us[us.size() / 2],
              us[us.size() * 99 / 100], us.back());
}

std::string FirstText(db::TConnection& connection, const std::string& sql,
                      const std::vector<rtl::Variant>& params = {}) {
  const db::TRows rows = connection.Query(sql, params);
  if (rows.empty()) {
    throw std::runtime_error("the data set has no row for: " + sql);
  }
  return rows.front().front().AsString();
}

// Imports the data set into the store on `connection` and measures the checks there; `other` is
// a second connection to the same store, for the changes another machine makes.
void Measure(const char* kind, db::TConnection& connection, db::TConnection& other,
             const std::string& dataSet) {
  const auto start = Clock::now();
  core::CreateDefaultStore(connection, [&] { demo::ImportDataSet(connection, dataSet); });
  std::printf("%s (import %.0f ms):\n", kind,
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  // The planner's statistics, as a server that has run a while keeps them.
  connection.ExecSQL("ANALYZE");
  const std::string user = FirstText(connection,
                                     "SELECT username FROM memberships GROUP BY username "
                                     "ORDER BY count(*) DESC, username LIMIT 1");
  const std::string notHeld = FirstText(
      connection,
      "SELECT name FROM permissions WHERE name NOT IN (SELECT permission FROM user_grants "
      "WHERE username = ?1) AND name NOT IN (SELECT g.permission FROM memberships m JOIN "
      "group_grants g ON g.\"group\" = m.\"group\" WHERE m.username = ?1) ORDER BY name LIMIT 1",
      {user});
  connection.ExecSQL("UPDATE users SET password = ?1 WHERE username = ?2",
                     {core::HashPassword(kPassword), user});

  rtl::TComponent owner(nullptr);
  auto* manager = new core::TzylSecurityManager(&owner);
  core::BindDefaultStore(*manager, connection, owner);
  core::TCommittedStore& store = manager->CommittedStore();
  const auto signIn = Clock::now();
  if (!manager->Login(user, kPassword)) {
    throw std::runtime_error("the bench user cannot sign in");
  }
  std::printf("  sign-in with the password's work: %.1f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - signIn).count());
  // A sign-in reads the user, then counts the sign-in in a transaction of its own: a durable
  // commit, whose time is mostly the disk's.
  PrintSpread("sign-in, reading the user", [&](int) {
    if (!store.FindUser(user)) {
      throw std::runtime_error("the bench user is gone");
    }
  });
  PrintSpread("sign-in, counting it (a durable commit)", [&](int) {
    if (!store.RecordSignIn(user, "")) {
      throw std::runtime_error("the bench user is gone");
    }
  });
  manager->HasPermission(notHeld);
  PrintSpread("permission check, nothing changed", [&](int) { manager->HasPermission(notHeld); });
  std::vector<double> afterChange;
  for (int i = 0; i < kSamples / 10; ++i) {
    const bool grant = i % 2 == 0;
    other.ExecSQL(grant ? "INSERT INTO user_grants (username, permission) VALUES (?1, ?2)"
                        : "DELETE FROM user_grants WHERE username = ?1 AND permission = ?2",
                  {user, notHeld});
    const auto checked = Clock::now();
    if (manager->HasPermission(notHeld) != grant) {
      throw std::runtime_error("a check missed another connection's change");
    }
    afterChange.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - checked).count());
  }
  std::sort(afterChange.begin(), afterChange.end());
  std::printf(
      "  permission check after another connection's grant or revoke: median %.1f us, "
      "p99 %.1f us (%zu changes)\n",
      afterChange[afterChange.size() / 2], afterChange[afterChange.size() * 99 / 100],
      afterChange.size());
  PrintSpread("session check (the user there and enabled)", [&](int) {
    if (!store.IsEnabledUser(user)) {
      throw std::runtime_error("the bench user is gone");
    }
  });
}

int Run(const std::string& dataSet) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("iwsec-store-checks-bench-" + std::to_string(getpid()) + ".db");
  {
    db::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(file.string());
    db::TSQLiteConnection other(nullptr);
    other.SetDatabaseName(file.string());
    Measure("SQLite", connection, other, dataSet);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(file.string() + suffix);
  }
  if (!db::testing::PgDatabase::Available()) {
    std::printf("PostgreSQL: skipped, IWSEC_PG names no server (see scripts/with-postgres)\n");
    return 0;
  }
  db::testing::PgDatabase database;
  db::TPgConnection connection(nullptr);
  database.Configure(connection);
  db::TPgConnection other(nullptr);
  database.Configure(other);
  Measure("PostgreSQL", connection, other, dataSet);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_SET_DIR\n", argv[0]);
    return 2;
  }
  try {
    return Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_checks_bench: %s\n", e.what());
    return 1;
  }
}
