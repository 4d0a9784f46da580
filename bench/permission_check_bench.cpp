// Permission checks of a signed-in user at realistic store sizes: a store imported from a bench
// data set into SQLite, security managers on it signed in as the user with the most groups, each
// on a connection of its own and then as the demo's sessions are, on the pool of the process's
// store. Prints the time of a session's first check, of a check while nothing changes (warm), of
// the first check after another connection committed a change of the user's grants, and of the
// first check after a commit elsewhere in the store (a sign-in counted for another user). The
// checks are meant to stay within 2 us warm and 1 ms after a change at the L set.
//   permission_check_bench DATA_SET_DIR    e.g. ../shared/bench-data/L
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "apps/demo/DemoStore.h"
#include "apps/demo/PooledCommittedStore.h"
#include "core/DefaultStore.h"
#include "core/Passwords.h"
#include "platform/db/SQLiteConnection.h"
#include "apps/demo/Storage.h"
#include "platform/db/SqlStatement.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// This thread's processor time, in microseconds: unlike the wall clock, it leaves out the time the
// thread waited for a processor on a busy machine.
double ThreadMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Runs `check` and adds its wall time and processor time to `wall` and `cpu`.
template <class F>
void Time(std::vector<double>& wall, std::vector<double>& cpu, F&& check) {
  const double cpuStart = ThreadMicroseconds();
  const auto start = Clock::now();
  check();
  wall.push_back(Microseconds(start));
  cpu.push_back(ThreadMicroseconds() - cpuStart);
}

std::string FirstText(db::TSQLiteConnection& connection, const std::string& sql,
                      const std::string& parameter = "") {
  db::SqlStatement query(connection, sql);
  if (!parameter.empty()) {
    query.Bind(1, parameter);
  }
  query.Step();
  return query.ColumnText(0);
}

std::vector<std::string> Texts(db::TSQLiteConnection& connection, const std::string& sql) {
  db::SqlStatement query(connection, sql);
  std::vector<std::string> texts;
  while (query.Step()) {
    texts.push_back(query.ColumnText(0));
  }
  return texts;
}

// Median, 99th percentile and largest of `samples`, in microseconds.
void PrintSpread(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us (%zu samples)\n", what,
              samples[samples.size() / 2], samples[samples.size() * 99 / 100], samples.back(),
              samples.size());
}

// The bench's store, its user and what the checks ask for.
struct BenchStore {
  std::string Path;
  std::string User;
  std::vector<std::string> Permissions;  // every permission: held and not held ones alike
  std::string NotHeld;                   // one the user does not hold
  std::string Bystander;                 // another user
};

// A session's manager signed in as the bench user, its store given by `bind`.
class Session {
 public:
  Session(const BenchStore& store, const std::function<void(core::TzylSecurityManager&)>& bind)
      : FManager(new core::TzylSecurityManager(&FOwner)) {
    bind(*FManager);
    if (!FManager->Login(store.User, "bench-user-password")) {
      throw std::runtime_error("the bench user cannot sign in");
    }
  }
  core::TzylSecurityManager& Manager() { return *FManager; }

 private:
  rtl::TComponent FOwner{nullptr};
  core::TzylSecurityManager* FManager;
};

// Prints the figures of managers made by `bind`, changes committed through `other`.
void MeasureChecks(const char* kind, const BenchStore& store, db::TSQLiteConnection& other,
                   const std::function<void(core::TzylSecurityManager&)>& bind) {
  std::printf("%s:\n", kind);
  Session first(store, bind);
  auto start = Clock::now();
  first.Manager().HasPermission(store.NotHeld);
  std::printf("  first check of the first session: %.1f us\n", Microseconds(start));
  Session next(store, bind);
  start = Clock::now();
  next.Manager().HasPermission(store.NotHeld);
  std::printf("  first check of the next session: %.1f us\n", Microseconds(start));

  core::TzylSecurityManager& manager = first.Manager();
  constexpr int kWarmChecks = 200000;
  int held = 0;
  start = Clock::now();
  for (int i = 0; i < kWarmChecks; ++i) {
    held +=
        manager.HasPermission(store.Permissions[static_cast<size_t>(i) % store.Permissions.size()]);
  }
  std::printf("  warm check: %.3f us per call (%d calls, %d held)\n",
              Microseconds(start) / kWarmChecks, kWarmChecks, held);

  constexpr int kChanges = 200;
  std::vector<double> afterGrant;
  std::vector<double> afterGrantCpu;
  std::vector<double> afterOtherCommit;
  std::vector<double> afterOtherCommitCpu;
  for (int i = 0; i < kChanges; ++i) {
    const bool grant = i % 2 == 0;
    other.ExecSQL(grant ? "INSERT INTO user_grants (username, permission) VALUES (?1, ?2)"
                        : "DELETE FROM user_grants WHERE username = ?1 AND permission = ?2",
                  {store.User, store.NotHeld});
    bool holds = false;
    Time(afterGrant, afterGrantCpu, [&] { holds = manager.HasPermission(store.NotHeld); });
    if (holds != grant) {
      throw std::runtime_error("a check missed a committed change");
    }
    other.ExecSQL(
        "UPDATE users SET access_count = COALESCE(access_count, 0) + 1 WHERE username = ?1",
        {store.Bystander});
    Time(afterOtherCommit, afterOtherCommitCpu, [&] { manager.HasPermission(store.NotHeld); });
  }
  PrintSpread("  first check after a committed grant or revoke of the user", afterGrant);
  PrintSpread("    the same in processor time", afterGrantCpu);
  PrintSpread("  first check after a commit to the users table", afterOtherCommit);
  PrintSpread("    the same in processor time", afterOtherCommitCpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_SET_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("iwsec-check-bench-" + std::to_string(getpid()));
  try {
    const demo::StoreSetup setup =
        demo::PrepareStore(dataDir.string(), argv[1], "bench-admin-password");
    db::TSQLiteConnection other(nullptr);
    other.SetDatabaseName(setup.Path);
    BenchStore store;
    store.Path = setup.Path;
    store.User = FirstText(
        other, "SELECT username FROM memberships GROUP BY username ORDER BY COUNT(*) DESC LIMIT 1");
    other.ExecSQL("UPDATE users SET password = ?1 WHERE username = ?2",
                  {core::HashPassword("bench-user-password"), store.User});
    store.Permissions = Texts(other, "SELECT name FROM permissions");
    store.NotHeld = FirstText(
        other,
        "SELECT name FROM permissions WHERE name NOT IN (SELECT permission FROM user_grants "
        "WHERE username = ?1) AND name NOT IN (SELECT g.permission FROM memberships m JOIN "
        "group_grants g ON g.\"group\" = m.\"group\" WHERE m.username = ?1) LIMIT 1",
        store.User);
    store.Bystander =
        FirstText(other, "SELECT username FROM users WHERE username <> ?1", store.User);
    std::printf("store %s: %zu users, %zu user grants, %zu permissions; user %s\n", argv[1],
                setup.Imported.Users, setup.Imported.UserGrants, store.Permissions.size(),
                store.User.c_str());

    MeasureChecks("each session on a connection of its own", store, other,
                  [&](core::TzylSecurityManager& manager) {
                    auto* connection = new db::TSQLiteConnection(&manager);
                    connection->SetDatabaseName(store.Path);
                    core::BindDefaultStore(manager, *connection, manager);
                  });
    demo::SQLiteStorage pooled(store.Path);
    MeasureChecks(
        "sessions on the pool of the process's store, as the demo's", store, other,
        [&](core::TzylSecurityManager& manager) {
          manager.SetCommittedStore(std::make_unique<demo::TPooledCommittedStore>(manager, pooled));
        });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "permission_check_bench: %s\n", e.what());
    std::filesystem::remove_all(dataDir);
    return 1;
  }
  std::filesystem::remove_all(dataDir);
  return 0;
}
