// What a demo session costs at realistic store sizes: a store imported from a bench data set into
// SQLite, then, in-process through the demo's pages, the per-request check of a signed-in session
// (is the user still there, enabled, with the password it signed in with), the heap bytes a
// session keeps before sign-in and after it, the store file descriptors the process holds with
// a thousand signed-in sessions, and what opening the administration page adds: for the first
// session and for one more, the difference being what the sessions' data sets share. Only what
// the server keeps is counted: the test browsers are gone, or the request went straight to the
// application. Prints one line per figure.
//   session_bench DATA_SET_DIR    e.g. ../shared/bench-data/L
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/DemoBench.h"
#include "platform/web/Request.h"
#include "platform/web/testing/TestSession.h"

namespace {

constexpr int kChecks = 20'000;
constexpr int kSessions = 1'000;
// Sign-ins run this many at once, within the turns the password work gives.
constexpr int kSigningIn = 3;

// The mean time of one check of a signed-in session, in microseconds.
double CheckMicroseconds(demo::TDemoSession& session) {
  int ended = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChecks; ++i) {
    ended += session.ReasonToEnd().empty() ? 0 : 1;
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (ended != 0) {
    throw std::runtime_error("the check ended a session that should go on");
  }
  return us / kChecks;
}

double KiBPerSession(size_t before, size_t after) {
  return (static_cast<double>(after) - static_cast<double>(before)) / kSessions / 1024;
}

double MiB(double bytes) {
  return bytes / (1024 * 1024);
}

// File descriptors of this process open on the store's files (database, WAL, shared memory).
int StoreDescriptors(const std::string& storePath) {
  const std::string store = std::filesystem::canonical(storePath).string();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    count += !error && target.rfind(store, 0) == 0 ? 1 : 0;
  }
  return count;
}

// Sessions that loaded the sign-in page and went no further, each from an address of its own.
void StartIdleSessions(web::WebApplication& app) {
  for (int i = 0; i < kSessions; ++i) {
    web::Request request = web::MakeRequest("GET", "/");
    request.ClientAddress = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    app.Handle(request);
  }
}

// Sessions signed in as the administrator, on the main page; their browsers are gone.
void StartSignedInSessions(web::WebApplication& app) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kSigningIn; ++t) {
    threads.emplace_back([&app, t] {
      for (int i = t; i < kSessions; i += kSigningIn) {
        web::testing::TTestSession browser(app);
        demo::bench::SignInAsAdmin(browser);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

void Run(const std::string& dataSet, const std::string& storeDir) {
  const demo::StoreSetup setup = demo::PrepareStore(storeDir, dataSet, demo::bench::kAdminPassword);
  std::printf("store of %s: %zu users, %zu user grants, %zu memberships\n", dataSet.c_str(),
              setup.Imported.Users, setup.Imported.UserGrants, setup.Imported.Memberships);
  demo::DemoApplication demo(setup.Path);
  web::WebApplication& app = demo.Application();
  {
    web::testing::TTestSession browser(app);
    demo::bench::SignInAsAdmin(browser);
    std::printf("check of a signed-in session (user there, enabled, same password): %.2f us\n",
                CheckMicroseconds(demo::DemoSessionOf(browser.GetSession())));
  }

  const size_t start = demo::bench::HeapBytes();
  StartIdleSessions(app);
  const size_t idle = demo::bench::HeapBytes();
  std::printf("heap per idle session before sign-in: %.1f KiB (goal: at most 8 KiB)\n",
              KiBPerSession(start, idle));
  StartSignedInSessions(app);
  const size_t signedIn = demo::bench::HeapBytes();
  std::printf(
      "heap per signed-in session, main page, no administration page: %.1f KiB (goal: at most "
      "64 KiB)\n",
      KiBPerSession(idle, signedIn));
  std::printf("store file descriptors with %d signed-in sessions: %d (goal: at most 16)\n",
              kSessions, StoreDescriptors(setup.Path));

  const double first = demo::bench::AdministrationPageBytes(app);
  const double more = demo::bench::AdministrationPageBytes(app);
  std::printf("administration page of the first session: %.1f MiB\n", MiB(first));
  std::printf("administration page of one more session: %.1f MiB\n", MiB(more));
  std::printf("shared by the sessions' data sets (first minus one more): %.1f MiB\n",
              MiB(first - more));
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_ARENA_MAX, 1);
  return demo::bench::RunOnStoreFolder(argc, argv, Run);
}
