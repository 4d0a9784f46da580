// Load on the HTTP server over loopback: for 1, 16, 64 and 256 concurrent sessions, each a
// keep-alive connection that loads the sample page and then clicks its Count button again and
// again (a post-back, with a page load every tenth request), for a bounded time. Prints requests
// and post-backs per second, median and 99th-percentile latency and errors (an answer that is not
// 200, or a page that did not count the click), then the process's peak resident memory and the
// memory an idle session holds.
//
// Given a bench data set, it serves the demo on a store imported from it instead: 16 sessions
// sign in as the administrator, open the administration page and click users in its tree again
// and again, as the page's script sends them, each click answered with what changed. Prints the
// clicks per second, their median and 99th-percentile latency, errors, and the processor time of
// the server and of the clients, with the clicks per second per core of server time.
//
// Given the address of a demo served elsewhere (http://HOST:PORT/, such as scripts/scale-out's
// proxy in front of its instances, on a store imported from a bench data set with the bench's
// administrator password), the same sessions click there; the server's processor time is then
// not known here.
//
//   http_load_bench [DATA_SET_DIR | http://HOST:PORT/] [--seconds S] [--threads N] [--workers N]
//                   [--idle-sessions M]
//
// Server and clients share the process, so the clients' threads compete with the server's for
// the cores; on a machine with few cores the figures are lower than a separate client would see.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/DemoBench.h"
#include "bench/LoadBench.h"
#include "platform/web/server/HttpServer.h"
#include "platform/web/server/sample/SampleApplication.h"
#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/testing/PageModel.h"
#include "platform/web/testing/TestSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using web::testing::HttpClient;

struct Settings {
  double Seconds = 3;
  int ServerThreads = 4;
  int Workers = web::DefaultWorkerCount();
  int IdleSessions = 2000;
};

// What a client measured; summed over the clients of a level.
struct ClientFigures {
  bench::Latencies Latency;
  long PostBacks = 0;
  long Errors = 0;
  size_t Bytes = 0;       // of the answers
  double CpuSeconds = 0;  // of the client's thread

  static ClientFigures Sum(const std::vector<ClientFigures>& clients) {
    ClientFigures sum;
    for (const ClientFigures& one : clients) {
      sum.Latency.Append(one.Latency);
      sum.PostBacks += one.PostBacks;
      sum.Errors += one.Errors;
      sum.Bytes += one.Bytes;
      sum.CpuSeconds += one.CpuSeconds;
    }
    return sum;
  }
};

web::HttpServerOptions ServerOptions(const Settings& settings) {
  web::HttpServerOptions options;
  options.Port = 0;
  options.Threads = settings.ServerThreads;
  options.Workers = settings.Workers;
  options.AccessLog = [](std::string_view) {};  // a line per request would measure the terminal
  // Every client is on the loopback address, and the sample's sessions never sign in.
  options.Sessions.GuestsPerClient = static_cast<size_t>(std::max(256, settings.IdleSessions));
  return options;
}

// One session: the page, then post-backs on it until `end`.
void RunSession(uint16_t port, Clock::time_point end, ClientFigures& figures) {
  try {
    HttpClient client(port);
    web::WireResponse page = client.Get("/");
    int clicks = 0;
    for (long request = 1; Clock::now() < end; ++request) {
      const auto start = Clock::now();
      const bool postBack = request % 10 != 0;
      if (postBack) {
        page = client.Post("/", web::testing::PostBackFields(page.body(), "btCount"));
        ++clicks;
        ++figures.PostBacks;
      } else {
        page = client.Get("/");
      }
      figures.Latency.Add(start);
      const std::string counted = "Clicks: " + std::to_string(clicks) + "<";
      if (page.result_int() != 200 || page.body().find(counted) == std::string::npos) {
        ++figures.Errors;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "session failed: %s\n", e.what());
    ++figures.Errors;
  }
}

void RunLevel(const Settings& settings, int sessions) {
  web::sample::SampleApplication sample;
  web::HttpServer server(sample.Application(), ServerOptions(settings));
  std::vector<ClientFigures> figures(static_cast<size_t>(sessions));
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(settings.Seconds));
  std::vector<std::thread> clients;
  for (auto& mine : figures) {
    clients.emplace_back(RunSession, server.GetPort(), end, std::ref(mine));
  }
  for (auto& client : clients) {
    client.join();
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  ClientFigures sum = ClientFigures::Sum(figures);
  std::printf("%8d %10zu %10.0f %12.0f %8.3f %8.3f %7ld\n", sessions, sum.Latency.Count(),
              static_cast<double>(sum.Latency.Count()) / elapsed,
              static_cast<double>(sum.PostBacks) / elapsed, sum.Latency.Percentile(0.5),
              sum.Latency.Percentile(0.99), sum.Errors);
  std::fflush(stdout);
}

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unknown.
long StatusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    }
  }
  return 0;
}

// Sessions that loaded their page once and then went quiet, as most sessions are at any moment.
void MeasureIdleSessions(const Settings& settings) {
  web::sample::SampleApplication sample;
  web::HttpServer server(sample.Application(), ServerOptions(settings));
  HttpClient client(server.GetPort());
  client.Get("/");  // the first session pays for what all share (class tables, the resource)
  const long before = StatusKiB("VmRSS");
  for (int i = 1; i < settings.IdleSessions; ++i) {
    client.SetCookie({});  // no cookie: every page load starts a session of its own
    client.Get("/");
  }
  const long after = StatusKiB("VmRSS");
  const double perSession =
      static_cast<double>(after - before) * 1024.0 / (settings.IdleSessions - 1);
  std::printf("\nidle sessions: %zu, resident memory %ld KiB -> %ld KiB, %.1f KB per session\n",
              sample.Application().GetSessionCount(), before, after, perSession / 1000.0);
}

// --- Tree clicks on the demo's administration page.

constexpr int kClickingSessions = 16;

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The text after `"name":` up to the next `,` or `}`, without quotes; empty when missing.
std::string JsonMember(std::string_view json, std::string_view name) {
  const std::string marker = '"' + std::string(name) + "\":";
  const size_t at = json.find(marker);
  if (at == std::string_view::npos) {
    return {};
  }
  std::string_view value = json.substr(at + marker.size());
  value = value.substr(0, value.find_first_of(",}"));
  if (value.size() >= 2 && value.front() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// The identities of the first two rows of the users tree on the page.
std::vector<std::string> FirstUserRows(std::string_view html) {
  std::vector<std::string> ids;
  size_t at = html.find("id=\"tvUsers-rows\"");
  const std::string_view marker = "data-i=\"";
  while (at != std::string_view::npos && ids.size() < 2) {
    at = html.find(marker, at);
    if (at != std::string_view::npos) {
      at += marker.size();
      ids.emplace_back(html.substr(at, html.find('"', at) - at));
    }
  }
  if (ids.size() < 2) {
    throw std::runtime_error("the administration page shows no two users");
  }
  return ids;
}

// Opens the administration page as the administrator; the page as the browser got it. A sign-in
// refused while other passwords are checked is tried again after a moment, as a person would.
std::string OpenAdministrationPage(HttpClient& client) {
  web::WireResponse page = client.Get("/");
  for (int attempt = 0; page.body().find("Signed in as admin") == std::string::npos; ++attempt) {
    if (attempt == 100) {
      throw std::runtime_error("the administrator could not sign in");
    }
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    page = client.Post("/",
                       web::testing::PostBackFields(
                           page.body(), "btSignIn",
                           {{"edUserName", "admin"}, {"edPassword", demo::bench::kAdminPassword}}));
  }
  page = client.Post("/", web::testing::PostBackFields(page.body(), "btSecuritySettings"));
  if (page.body().find("id=\"tvUsers\"") == std::string::npos) {
    throw std::runtime_error("the administration page did not open");
  }
  return page.body();
}

// Where the sessions wait until every one has opened its page (or failed to), so that the
// clicking starts for all at once, however long the opening took.
class StartLine {
 public:
  // `waiting`: the sessions and the thread that measures.
  StartLine(int waiting, Clock::duration length) : FReady(waiting), FLength(length) {}
  // Waits for the others; then the time the clicking ends.
  Clock::time_point Ready() {
    FReady.arrive_and_wait();
    std::call_once(FStarted, [this] {
      FStart = Clock::now();
      FEnd = FStart + FLength;
    });
    return FEnd;
  }
  Clock::time_point Start() const { return FStart; }

 private:
  std::latch FReady;
  const Clock::duration FLength;
  std::once_flag FStarted;
  Clock::time_point FStart;
  Clock::time_point FEnd;
};

// One session: once every session is ready, clicks the first two users in turn until the end,
// each click with the sequence and token of the answer before, as the page's script sends it.
void ClickUsers(const std::string& address, uint16_t port, StartLine& line,
                ClientFigures& figures) {
  std::string page;
  std::string cookie;
  try {
    HttpClient opening(port, address);
    page = OpenAdministrationPage(opening);
    cookie = opening.Cookie();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "session failed to open its page: %s\n", e.what());
    ++figures.Errors;
  }
  const Clock::time_point end = line.Ready();
  if (page.empty()) {
    return;
  }
  try {
    const std::vector<std::string> users = FirstUserRows(page);
    // What the page's script sends: every field of the form, with the event.
    web::testing::TPageModel model;
    model.Load(page);
    web::TFormFields fields = model.Fields();
    web::testing::TTestSession::SetField(fields, "IW_Event", "tvUsers");
    // A new connection once all are ready: the first would have passed its idle time.
    auto client = std::make_unique<HttpClient>(port, address);
    client->SetCookie(cookie);
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (size_t click = 0; Clock::now() < end; ++click) {
      web::testing::TTestSession::SetField(fields, "IW_Item", users[click % 2]);
      const auto sent = Clock::now();
      const web::WireResponse answer = client->Post("/event", fields);
      figures.Latency.Add(sent);
      figures.Bytes += answer.body().size();
      const std::string seq = JsonMember(answer.body(), "seq");
      const std::string token = JsonMember(answer.body(), "token");
      if (answer.result_int() != 200 || seq.empty() || token.empty()) {
        std::fprintf(stderr, "a click was answered %d without what changed: %.200s\n",
                     answer.result_int(), answer.body().c_str());
        ++figures.Errors;
        break;
      }
      web::testing::TTestSession::SetField(fields, "IW_Seq", seq);
      web::testing::TTestSession::SetField(fields, "IW_Token", token);
      if (!answer.keep_alive()) {
        // A proxy ends a connection after so many requests (nginx after 1,000); a browser
        // connects again and goes on.
        const std::string kept = client->Cookie();
        client = std::make_unique<HttpClient>(port, address);
        client->SetCookie(kept);
      }
    }
    figures.CpuSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "session failed: %s\n", e.what());
    ++figures.Errors;
  }
}

// The sessions click for settings.Seconds on the demo at `address`:`port`. With the server in
// this process, its processor time is the process's less the clients'; elsewhere it is not known.
void MeasureTreeClicks(const Settings& settings, const std::string& address, uint16_t port,
                       bool serverInProcess) {
  std::vector<ClientFigures> figures(kClickingSessions);
  // The sessions sign in and open their pages first; the clicking starts for all at once.
  StartLine line(kClickingSessions + 1, std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(settings.Seconds)));
  std::vector<std::thread> clients;
  for (auto& mine : figures) {
    clients.emplace_back(ClickUsers, address, port, std::ref(line), std::ref(mine));
  }
  line.Ready();
  const Clock::time_point start = line.Start();
  const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto& client : clients) {
    client.join();
  }
  const double processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  ClientFigures sum = ClientFigures::Sum(figures);
  const double clicks = static_cast<double>(sum.Latency.Count());
  std::printf("%10s %10s %8s %8s %7s %8s %12s %12s %14s\n", "clicks", "clicks/s", "p50 ms",
              "p99 ms", "errors", "B/click", "server cpu s", "client cpu s", "clicks/s/core");
  std::printf("%10.0f %10.0f %8.3f %8.3f %7ld %8.0f ", clicks, clicks / elapsed,
              sum.Latency.Percentile(0.5), sum.Latency.Percentile(0.99), sum.Errors,
              clicks > 0 ? static_cast<double>(sum.Bytes) / clicks : 0);
  if (!serverInProcess) {
    std::printf("%12s %12.2f %14s\n", "-", sum.CpuSeconds, "-");
    return;
  }
  const double serverCpu = processCpu - sum.CpuSeconds;
  std::printf("%12.2f %12.2f %14.0f  (goal: at least 4,000)\n", serverCpu, sum.CpuSeconds,
              serverCpu > 0 ? clicks / serverCpu : 0);
}

// Tree clicks on the demo another process serves at `url` (http://HOST:PORT/, such as a proxy in
// front of several instances), on a store whose administrator has the bench's password.
void RunTreeClicksAt(const Settings& settings, std::string_view url) {
  const std::string_view hostPort = url.substr(7, url.find('/', 7) - 7);
  const size_t colon = hostPort.rfind(':');
  const int port = colon == std::string_view::npos ? 80 : std::atoi(hostPort.data() + colon + 1);
  if (port <= 0 || port > 65535) {
    throw std::runtime_error("the address must be http://HOST:PORT/, not " + std::string(url));
  }
  std::printf(
      "demo at %.*s: %d sessions clicking users in the tree of the administration page for "
      "%.1f s\n\n",
      static_cast<int>(url.size()), url.data(), kClickingSessions, settings.Seconds);
  MeasureTreeClicks(settings, std::string(hostPort.substr(0, colon)), static_cast<uint16_t>(port),
                    false);
}

void RunTreeClicks(const Settings& settings, const std::string& dataSet,
                   const std::string& storeDir) {
  const demo::StoreSetup setup = demo::PrepareStore(storeDir, dataSet, demo::bench::kAdminPassword);
  std::printf(
      "demo on %s: %zu users, %zu user grants; %d sessions clicking users in the tree of "
      "the administration page for %.1f s\n\n",
      dataSet.c_str(), setup.Imported.Users, setup.Imported.UserGrants, kClickingSessions,
      settings.Seconds);
  demo::DemoApplication demo(setup.Path);
  web::HttpServer server(demo.Application(), ServerOptions(settings));
  MeasureTreeClicks(settings, "127.0.0.1", server.GetPort(), true);
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  return bench::ParseNumberOptions(argc, argv,
                                   {{"--seconds", &settings.Seconds},
                                    {"--threads", &settings.ServerThreads},
                                    {"--workers", &settings.Workers},
                                    {"--idle-sessions", &settings.IdleSessions}}) &&
         settings.IdleSessions > 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  const std::string_view target = argc > 1 ? argv[1] : "";
  const bool onUrl = target.substr(0, 7) == "http://";
  const bool onDataSet = !onUrl && !target.empty() && target.substr(0, 2) != "--";
  const int skipped = onUrl || onDataSet ? 1 : 0;
  if (!ParseArguments(argc - skipped, argv + skipped, settings)) {
    std::fprintf(stderr,
                 "usage: http_load_bench [DATA_SET_DIR | http://HOST:PORT/] [--seconds S] "
                 "[--threads N] [--workers N] [--idle-sessions M]\n");
    return 2;
  }
  if (onUrl) {
    try {
      RunTreeClicksAt(settings, target);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "http_load_bench: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  std::printf("I/O threads: %d, workers: %d\n", settings.ServerThreads, settings.Workers);
  if (onDataSet) {
    char* dataSetArgs[] = {argv[0], argv[1]};
    return demo::bench::RunOnStoreFolder(
        2, dataSetArgs, [&](const std::string& dataSet, const std::string& storeDir) {
          RunTreeClicks(settings, dataSet, storeDir);
        });
  }
  std::printf("%.1f s per level, sample form post-backs on loopback\n\n", settings.Seconds);
  std::printf("%8s %10s %10s %12s %8s %8s %7s\n", "sessions", "requests", "req/s", "postbacks/s",
              "p50 ms", "p99 ms", "errors");
  for (const int sessions : {1, 16, 64, 256}) {
    RunLevel(settings, sessions);
  }
  std::printf("\npeak resident memory: %ld KiB\n", StatusKiB("VmHWM"));
  MeasureIdleSessions(settings);
  return 0;
}
