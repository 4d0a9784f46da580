// The access review at realistic store sizes: a store imported from a bench data set into SQLite,
// a security manager on a connection of its own, and the time of one user's effective
// permissions, of one permission's holders (each meant to stay within 1 ms at the L set) and of
// the whole review of every user (meant to stay within 500 ms), and of the command line's export
// of the review to a CSV file (meant to stay within 3 s); and the heap that the Access Review
// page's download takes at its peak, written and compressed as it is sent.
//   access_review_bench DATA_SET_DIR    e.g. ../shared/bench-data/L
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/demo/AccessReviewExport.h"
#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/DemoBench.h"
#include "bench/LoadBench.h"
#include "core/AccessReview.h"
#include "core/DefaultStore.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlStatement.h"

namespace {

constexpr size_t kAsked = 500;  // users and permissions asked about, spread over the store
constexpr int kReviews = 5;
constexpr int kExports = 3;

std::vector<std::string> Names(db::TSQLiteConnection& connection, const std::string& table,
                               const std::string& column) {
  db::SqlStatement query(connection, "SELECT " + db::QuoteIdentifier(column) + " FROM " +
                                         db::QuoteIdentifier(table) + " ORDER BY 1");
  std::vector<std::string> names;
  while (query.Step()) {
    names.push_back(query.ColumnText(0));
  }
  return names;
}

// Times `ask` for kAsked of `names`, evenly spread, and prints the spread of the times and how
// many holdings the answers had on average.
template <class F>
void MeasureAnswers(const char* what, const std::vector<std::string>& names, F&& ask) {
  bench::Latencies times;
  size_t holdings = 0;
  const size_t step = std::max<size_t>(1, names.size() / kAsked);
  for (size_t i = 0; i < names.size(); i += step) {
    const auto start = bench::Latencies::Clock::now();
    holdings += ask(names[i]).size();
    times.Add(start);
  }
  std::printf("%s: median %.3f ms, p99 %.3f ms, max %.3f ms (%zu asked, %.1f holdings each)\n",
              what, times.Percentile(0.5), times.Percentile(0.99), times.Percentile(1.0),
              times.Count(), static_cast<double>(holdings) / static_cast<double>(times.Count()));
}

void MeasureReview(core::TCommittedStore& store) {
  bench::Latencies times;
  size_t users = 0;
  size_t lines = 0;
  for (int i = 0; i < kReviews; ++i) {
    users = 0;
    lines = 0;
    const auto start = bench::Latencies::Clock::now();
    core::ForEachUserReview(
        store, [&](const core::TUserActivity&, const std::vector<core::THolding>& holdings) {
          ++users;
          for (const core::THolding& holding : holdings) {
            lines += (holding.Own ? 1 : 0) + holding.Groups.size();
          }
        });
    times.Add(start);
  }
  std::printf("whole review: median %.1f ms, max %.1f ms (%d runs; %zu users, %zu lines)\n",
              times.Percentile(0.5), times.Percentile(1.0), kReviews, users, lines);
}

void MeasureExport(demo::DemoStorage& store, const std::string& file) {
  bench::Latencies times;
  size_t lines = 0;
  for (int i = 0; i < kExports; ++i) {
    const auto start = bench::Latencies::Clock::now();
    lines = demo::ExportAccessReview(store, file, "bench");
    times.Add(start);
  }
  std::printf("export to CSV: median %.1f ms, max %.1f ms (%d runs; %zu lines, %.1f MB)\n",
              times.Percentile(0.5), times.Percentile(1.0), kExports, lines,
              static_cast<double>(std::filesystem::file_size(file)) / 1e6);
}

// The page's Export CSV goes straight to the application and its body is written into a writer
// that drops what it is given, as a socket would take it: the peak of the heap over what was in
// use before the click is what the download holds at once.
void MeasureDownloadMemory(const std::string& storePath) {
  demo::DemoApplication app(storePath);
  web::testing::TTestSession browser(app.Application());
  demo::bench::SignInAsAdmin(browser);
  browser.Click("btAccessReview");
  web::TFormFields fields = browser.PageFields();
  web::testing::TTestSession::SetField(fields, "IW_Event", "btExport");
  web::Request click = web::MakeRequest("POST", "/event", web::EncodeFormUrlEncoded(fields));
  click.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  click.Headers.emplace_back("Accept-Encoding", "gzip");
  click.Cookies[app.Application().GetCookieName()] = browser.GetSession().GetId();
  // The first download also reads what the session's store keeps for later ones.
  for (const char* which : {"first", "again"}) {
    const size_t before = demo::bench::HeapBytes();
    web::Response answer = app.Application().Handle(click);
    if (!answer.Producer) {
      throw std::runtime_error("the download was not written as it is sent");
    }
    size_t peak = demo::bench::HeapBytes();
    size_t sent = 0;
    answer.Producer([&](std::string_view piece) {
      sent += piece.size();
      peak = std::max(peak, demo::bench::HeapBytes());
    });
    std::printf(
        "download from the page, %s: peak heap %.2f MB over before the click (%.1f MB sent, %s)\n",
        which, (static_cast<double>(peak) - static_cast<double>(before)) / (1024 * 1024),
        static_cast<double>(sent) / (1024 * 1024),
        std::string(answer.Header("Content-Encoding")).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_ARENA_MAX, 1);  // so that the heap's figure counts every thread's allocations
  return demo::bench::RunOnStoreFolder(
      argc, argv, [](const std::string& dataSet, const std::string& storeDir) {
        const demo::StoreSetup setup =
            demo::PrepareStore(storeDir, dataSet, demo::bench::kAdminPassword);
        rtl::TComponent owner(nullptr);
        auto* manager = new core::TzylSecurityManager(&owner);
        auto* connection = new db::TSQLiteConnection(&owner);
        connection->SetDatabaseName(setup.Path);
        core::BindDefaultStore(*manager, *connection, owner);
        core::TCommittedStore& store = manager->CommittedStore();
        std::printf(
            "store %s: %zu users, %zu groups, %zu user grants, %zu group grants, %zu "
            "memberships\n",
            dataSet.c_str(), setup.Imported.Users, setup.Imported.Groups, setup.Imported.UserGrants,
            setup.Imported.GroupGrants, setup.Imported.Memberships);
        MeasureAnswers(
            "one user's effective permissions", Names(*connection, "users", "username"),
            [&](const std::string& user) { return core::EffectivePermissionsOf(store, user); });
        MeasureAnswers(
            "one permission's holders", Names(*connection, "permissions", "name"),
            [&](const std::string& permission) { return core::HoldersOf(store, permission); });
        MeasureReview(store);
        demo::SQLiteStorage pooled(setup.Path);
        MeasureExport(pooled, storeDir + "/review.csv");
        MeasureDownloadMemory(setup.Path);
      });
}
