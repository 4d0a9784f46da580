// The administration page at realistic store sizes: a store imported from a bench data set into
// SQLite, then, in-process through the demo's pages, the time to open the page (Execute, the six
// data sets opened, the first render filling every tree), its size, a tree click's post-back, the
// rebuilds of the user trees, of the group trees and of the membership tree, and a Remove User
// (its revokes, delete and three rebuilds). Prints one line per figure.
//   admin_page_bench DATA_SET_DIR    e.g. ../shared/bench-data/S
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/DemoBench.h"
#include "platform/web/Compression.h"
#include "platform/web/testing/TestSession.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace {

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kTurns = 7;

// What each zlib level makes of an answer, to choose the level answers travel at.
void PrintCompressionLevels(const char* what, const std::string& answer) {
  std::printf("gzip of %s (%zu bytes), by level:", what, answer.size());
  for (int level = 1; level <= 9; ++level) {
    size_t bytes = 0;
    const double ms = Milliseconds([&] { bytes = web::Gzip(answer, level).size(); });
    std::printf(" %d: %zu B %.2f ms;", level, bytes, ms);
  }
  std::printf(" travelling at level %d\n", web::kAnswerCompressionLevel);
}

}  // namespace

int main(int argc, char** argv) {
  return demo::bench::RunOnStoreFolder(
      argc, argv, [](const std::string& dataSet, const std::string& storeDir) {
        demo::StoreSetup setup;
        const double importMs = Milliseconds(
            [&] { setup = demo::PrepareStore(storeDir, dataSet, demo::bench::kAdminPassword); });
        const demo::ImportCounts& counts = setup.Imported;
        std::printf(
            "import of %s: %.0f ms (%zu users, %zu user grants, %zu groups, %zu group grants, "
            "%zu memberships)\n",
            dataSet.c_str(), importMs, counts.Users, counts.UserGrants, counts.Groups,
            counts.GroupGrants, counts.Memberships);

        demo::DemoApplication app(setup.Path);
        web::testing::TTestSession browser(app.Application());
        demo::bench::SignInAsAdmin(browser);

        const double openMs = Milliseconds([&] { browser.Click("btSecuritySettings"); });
        auto& form = browser.ActiveFormAs<secdlg::TIWSecDlgForm>();
        std::printf("open the administration page: %.1f ms, %zu bytes, %d user tree items\n",
                    openMs, browser.Html().size(), form.tvUsers->GetItemCount());
        PrintCompressionLevels("the first answer", browser.Html());
        const double clickMs = Milliseconds([&] { browser.ClickTreeItem("tvUsers", 0); });
        std::printf("tree click post-back: %.1f ms\n", clickMs);
        const double refreshMs = Milliseconds([&] { form.RefreshUsers(); });
        std::printf("rebuild of both user trees: %.1f ms\n", refreshMs);
        // The membership rebuild works on the group level RefreshGroups has just made, so the two
        // are timed in turns; the median of the turns is printed.
        std::vector<double> groupsMs;
        std::vector<double> membershipMs;
        for (int turn = 0; turn < kTurns; ++turn) {
          groupsMs.push_back(Milliseconds([&] { form.RefreshGroups(); }));
          membershipMs.push_back(Milliseconds([&] { form.RefreshMembership(); }));
        }
        std::printf(
            "rebuild of both group trees (RefreshGroups): %.1f ms median of %d (goal: under 30 "
            "ms), %d "
            "items\n",
            Median(groupsMs), kTurns, form.tvGroups->GetItemCount());
        std::printf(
            "rebuild of the members (RefreshMembership): %.1f ms median of %d (goal: under 30 ms), "
            "%d "
            "items\n",
            Median(membershipMs), kTurns, form.tvGroupMembers->GetItemCount());
        browser.Open();
        browser.ClickTreeItem("tvUsers", 0);
        const double removeMs = Milliseconds([&] { browser.Click("btRemove"); });
        std::printf("remove a user (revokes, delete, rebuilds, render): %.1f ms\n", removeMs);
      });
}
