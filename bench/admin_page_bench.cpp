// The administration page at realistic store sizes: a store imported from a bench data set into
// SQLite, and into PostgreSQL beside it when IWSEC_PG names a server, then on each, in-process
// through the demo's pages, what the server spends and sends (timed around the application alone,
// apart from the test browser reading the answers): opening the page (Execute, the data sets
// opened, the four refreshes and the first answer, plain and compressed), a tree click, the expand
// of a user with five grants, adding a user through the editor (its store and the rebuilds of the
// trees), the rebuilds of the user, group and membership trees alone, the bytes a server-side tree
// item holds, the memory one more session with the page open adds, and a Remove User. Prints one
// line per figure, with its goal where it has one.
//   admin_page_bench DATA_SET_DIR    e.g. ../shared/bench-data/S
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/Storage.h"
#include "bench/DemoBench.h"
#include "platform/db/testing/PgDatabase.h"
#include "platform/web/Compression.h"
#include "platform/web/TreeView.h"
#include "platform/web/testing/TestSession.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace {

using web::testing::TTestSession;

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kTurns = 7;
constexpr int kClickTurns = 51;  // a click is short: more turns for a steady median

// What the server spent on one action of the browser, and what it answered.
struct TServerFigures {
  double Ms = 0;
  size_t Requests = 0;
  size_t Sent = 0;
  size_t Plain = 0;
};

TServerFigures ServerFigures(TTestSession& browser, const std::function<void()>& action) {
  const TTestSession::TServerWork before = browser.ServerWork();
  action();
  const TTestSession::TServerWork& after = browser.ServerWork();
  return {std::chrono::duration<double, std::milli>(after.Time - before.Time).count(),
          after.Requests - before.Requests, after.BytesSent - before.BytesSent,
          after.BytesPlain - before.BytesPlain};
}

// The median of each figure over the turns of `action`, each after `prepare`, which is not
// counted.
TServerFigures MedianFigures(
    TTestSession& browser, int turns, const std::function<void(int turn)>& action,
    const std::function<void()>& prepare = [] {}) {
  std::vector<double> ms;
  std::vector<size_t> requests, sent, plain;
  for (int turn = 0; turn < turns; ++turn) {
    prepare();
    const TServerFigures one = ServerFigures(browser, [&] { action(turn); });
    ms.push_back(one.Ms);
    requests.push_back(one.Requests);
    sent.push_back(one.Sent);
    plain.push_back(one.Plain);
  }
  return {Median(ms), Median(requests), Median(sent), Median(plain)};
}

void PrintFigures(const char* what, const TServerFigures& figures, const char* goal) {
  std::printf("%s: %.2f ms server time, %zu request(s), %zu bytes (%zu gzip)%s\n", what, figures.Ms,
              figures.Requests, figures.Plain, figures.Sent, goal);
}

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

// The indexes of the first `count` top-level items the page holds of the tree.
std::vector<int> HeldTopItems(const TTestSession& browser, const web::TIWTreeView& tree,
                              int count) {
  std::vector<int> found;
  const std::string name = tree.GetName();
  for (int index = 0; index < tree.GetItemCount() && static_cast<int>(found.size()) < count;
       ++index) {
    if (tree.GetItem(index)->GetParent() == nullptr && browser.HoldsTreeItem(name, index)) {
      found.push_back(index);
    }
  }
  if (static_cast<int>(found.size()) < count) {
    throw std::runtime_error(name + " holds fewer than " + std::to_string(count) + " items");
  }
  return found;
}

// The index of the first top-level item the page holds with exactly `children` children.
int HeldItemWithChildren(const TTestSession& browser, const web::TIWTreeView& tree, int children) {
  for (int index = 0; index < tree.GetItemCount(); ++index) {
    const web::TIWTreeViewItem* item = tree.GetItem(index);
    if (item->GetParent() != nullptr || !browser.HoldsTreeItem(tree.GetName(), index)) {
      continue;
    }
    int count = 0;
    for (int next = index + 1;
         next < tree.GetItemCount() && tree.GetItem(next)->GetParent() == item; ++next) {
      ++count;
    }
    if (count == children) {
      return index;
    }
  }
  throw std::runtime_error("no user the page holds has " + std::to_string(children) + " grants");
}

// Adds a user through the editor as a person does; raises when the editor refuses it.
void AddUser(TTestSession& browser, const std::string& name) {
  browser.Click("btAddUser");
  browser.Type("edUserName", name);
  browser.Click("cbOK");
  if (!browser.ErrorMessage().empty()) {
    throw std::runtime_error("adding " + name + " was refused: " + browser.ErrorMessage());
  }
}

// The heap bytes both user trees hold per item, with what the page's render built beside them:
// what dropping them gives back.
void PrintBytesPerItem(secdlg::TIWSecDlgForm& form) {
  const int items = form.tvUsers->GetItemCount() + form.tvUserMembers->GetItemCount();
  const size_t before = demo::bench::HeapBytes();
  form.tvUsers->ClearItems();
  form.tvUserMembers->ClearItems();
  const size_t after = demo::bench::HeapBytes();
  std::printf(
      "heap of the user trees: %.1f bytes per item over %d items (goal: 32 plus the caption)\n",
      static_cast<double>(before - after) / items, items);
  form.RefreshUsers();
}

void RunOn(const char* kind, std::unique_ptr<demo::DemoStorage> storage,
           const std::string& dataSet) {
  demo::StoreSetup setup;
  const double importMs = Milliseconds(
      [&] { setup = demo::PrepareStore(*storage, dataSet, demo::bench::kAdminPassword); });
  const demo::ImportCounts& counts = setup.Imported;
  std::printf(
      "%s: import of %s: %.0f ms (%zu users, %zu user grants, %zu groups, %zu group grants, "
      "%zu memberships)\n",
      kind, dataSet.c_str(), importMs, counts.Users, counts.UserGrants, counts.Groups,
      counts.GroupGrants, counts.Memberships);

  // As the demo does before it serves.
  const double sharedRowsMs = Milliseconds([&] { demo::ReadSharedRows(*storage); });
  std::printf("%s: the rows all sessions share, read at start: %.1f ms\n", kind, sharedRowsMs);
  demo::DemoApplication app(std::move(storage));
  TTestSession browser(app.Application());
  demo::bench::SignInAsAdmin(browser);

  const TServerFigures firstOpen =
      ServerFigures(browser, [&] { browser.Click("btSecuritySettings"); });
  PrintFigures("open the administration page, the first time", firstOpen, "");
  {
    // What the first opening spent on the rows all sessions share is not spent again.
    TTestSession other(app.Application());
    demo::bench::SignInAsAdmin(other);
    PrintFigures("open it in another session, its first time",
                 ServerFigures(other, [&] { other.Click("btSecuritySettings"); }), "");
  }
  const TServerFigures open = MedianFigures(
      browser, kTurns, [&](int) { browser.Click("btSecuritySettings"); },
      [&] { browser.Click("btClose"); });
  PrintFigures("open it again after closing it (median)", open,
               " (goal: opening within 70 ms, its answer within 200,000 bytes)");
  auto& form = browser.ActiveFormAs<secdlg::TIWSecDlgForm>();
  std::printf("user tree items: %d\n", form.tvUsers->GetItemCount());
  PrintCompressionLevels("the first answer", browser.Html());

  const std::vector<int> users = HeldTopItems(browser, *form.tvUsers, 2);
  PrintFigures("tree click (median)",
               MedianFigures(browser, kClickTurns,
                             [&](int turn) {
                               browser.ClickTreeItem("tvUsers",
                                                     users[static_cast<size_t>(turn % 2)]);
                             }),
               " (goal: within 0.25 ms and 2,000 bytes)");
  const int granted = HeldItemWithChildren(browser, *form.tvUsers, 5);
  PrintFigures("expand a user with 5 grants (median)",
               MedianFigures(browser, kTurns,
                             [&](int) {
                               browser.ToggleTreeItem("tvUsers", granted);
                               browser.ToggleTreeItem("tvUsers", granted);
                             }),
               " (an expand and a collapse)");

  int added = 0;
  PrintFigures("add a user through the editor (median)",
               MedianFigures(browser, kTurns,
                             [&](int) { AddUser(browser, "bench-" + std::to_string(++added)); }),
               " (its store, the rebuilds of every tree, the answer)");
  std::vector<double> usersMs;
  std::vector<double> groupsMs;
  std::vector<double> membershipMs;
  // The membership rebuild works on the group level RefreshGroups has just made, so the two are
  // timed in turns.
  for (int turn = 0; turn < kTurns; ++turn) {
    usersMs.push_back(Milliseconds([&] { form.RefreshUsers(); }));
    groupsMs.push_back(Milliseconds([&] { form.RefreshGroups(); }));
    membershipMs.push_back(Milliseconds([&] { form.RefreshMembership(); }));
  }
  std::printf(
      "rebuild of both user trees (RefreshUsers): %.1f ms median (goal: within 30 ms), %d items\n",
      Median(usersMs), form.tvUsers->GetItemCount());
  std::printf(
      "rebuild of both group trees (RefreshGroups): %.1f ms median (goal: within 30 ms), %d "
      "items\n",
      Median(groupsMs), form.tvGroups->GetItemCount());
  std::printf(
      "rebuild of the members (RefreshMembership): %.1f ms median (goal: within 30 ms), %d items\n",
      Median(membershipMs), form.tvGroupMembers->GetItemCount());
  PrintBytesPerItem(form);

  browser.Open();
  browser.ClickTreeItem("tvUsers", users[0]);
  PrintFigures("remove a user (revokes, delete, rebuilds, answer)",
               ServerFigures(browser, [&] { browser.Click("btRemove"); }), "");

  web::WebApplication& application = app.Application();
  demo::bench::AdministrationPageBytes(application);  // what every session's page shares
  std::printf("heap of one more session with the page open: %.1f MiB (goal: within 16 MiB)\n",
              demo::bench::AdministrationPageBytes(application) / (1024 * 1024));
}

// On SQLite, then on PostgreSQL when IWSEC_PG names a server, in a database of the bench's own.
void Run(const std::string& dataSet, const std::string& storeDir) {
  RunOn("SQLite", std::make_unique<demo::SQLiteStorage>(demo::StorePath(storeDir)), dataSet);
  if (!db::testing::PgDatabase::Available()) {
    std::printf("PostgreSQL: skipped, IWSEC_PG names no server (see scripts/with-postgres)\n");
    return;
  }
  db::testing::PgDatabase database;
  db::TPgConnection named(nullptr);
  database.Configure(named);
  RunOn("PostgreSQL",
        std::make_unique<demo::PgStorage>(named.GetConnectionString(), named.GetPasswordFile()),
        dataSet);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_ARENA_MAX, 1);
  return demo::bench::RunOnStoreFolder(argc, argv, Run);
}
