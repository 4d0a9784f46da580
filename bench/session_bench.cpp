// What a demo session costs at realistic store sizes: a store imported from a bench data set into
// SQLite, then, in-process through the demo's pages, the per-request check of a signed-in session
// (is the user still there, enabled, with the password it signed in with). Prints one line per
// figure.
//   session_bench DATA_SET_DIR    e.g. ../shared/bench-data/L
#include <chrono>
#include <cstdio>
#include <string>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/DemoBench.h"
#include "platform/web/testing/TestSession.h"

namespace {

constexpr int kChecks = 20'000;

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
    std::fprintf(stderr, "the check ended a session that should go on\n");
  }
  return us / kChecks;
}

}  // namespace

int main(int argc, char** argv) {
  return demo::bench::RunOnStoreFolder(
      argc, argv, [](const std::string& dataSet, const std::string& storeDir) {
        const demo::StoreSetup setup =
            demo::PrepareStore(storeDir, dataSet, demo::bench::kAdminPassword);
        std::printf("store of %s: %zu users, %zu user grants, %zu memberships\n", dataSet.c_str(),
                    setup.Imported.Users, setup.Imported.UserGrants, setup.Imported.Memberships);
        demo::DemoApplication app(setup.Path);
        web::testing::TTestSession browser(app.Application());
        demo::bench::SignInAsAdmin(browser);
        demo::TDemoSession& session = demo::DemoSessionOf(browser.GetSession());
        std::printf("check of a signed-in session (user there, enabled, same password): %.2f us\n",
                    CheckMicroseconds(session));
      });
}
