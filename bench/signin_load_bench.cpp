// The server while users sign in: the demo application on a fresh SQLite store, served on
// loopback, with 0, 8 and 32 clients that sign in and out again and again (each sign-in checks an
// Argon2id password). Meanwhile one client fetches a static file and another session posts its
// page back (a post-back that runs no hashing), each in a loop. Prints, per level, the sign-ins
// per second, those refused as busy, and the median and 99th-percentile delay of the static file
// and of the other session's post-back: what sign-ins cost everyone else.
//
//   signin_load_bench [--seconds S] [--threads N] [--workers N]
//
// Server and clients share the process and its cores, as in http_load_bench.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "bench/LoadBench.h"
#include "core/Passwords.h"
#include "platform/web/server/HttpServer.h"
#include "platform/web/server/testing/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using web::testing::HttpClient;
using web::testing::PostBackFields;

constexpr const char* kPassword = "bench-admin-password";
constexpr std::chrono::milliseconds kRetryPause{100};

struct Settings {
  double Seconds = 3;
  int ServerThreads = 4;
  int Workers = web::DefaultWorkerCount();
};

struct SignInFigures {
  long SignedIn = 0;
  long Busy = 0;
  long Errors = 0;
};

// A percentile for the table; "-" when the probe got no answer at all.
std::string Cell(bench::Latencies& delays, double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", delays.Percentile(fraction));
  return delays.Count() == 0 ? "-" : text;
}

bool IsMainPage(const web::WireResponse& page) {
  return page.body().find("Signed in as admin") != std::string::npos;
}

// Runs a client on its thread; one that gets no answer in time stops and counts an error.
template <class Client>
void RunClient(long& errors, Client client) {
  try {
    client();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "client failed: %s\n", e.what());
    ++errors;
  }
}

// Signs in as the administrator and out again until `end`; a sign-in refused as busy is tried
// again on the page it returned, after a moment, as a person would.
void SignInAgainAndAgain(uint16_t port, Clock::time_point end, SignInFigures& figures) {
  HttpClient client(port);
  web::WireResponse page = client.Get("/");
  while (Clock::now() < end) {
    page = client.Post("/", PostBackFields(page.body(), "btSignIn",
                                           {{"edUserName", "admin"}, {"edPassword", kPassword}}));
    if (IsMainPage(page)) {
      ++figures.SignedIn;
      client.Post("/", PostBackFields(page.body(), "btSignOut"));
      page = client.Get("/");  // the cookie is gone: a new session
    } else if (page.body().find(core::kPasswordsBusy) != std::string::npos) {
      ++figures.Busy;
      std::this_thread::sleep_for(kRetryPause);
    } else {
      ++figures.Errors;
    }
  }
}

// What one probing client measured.
struct ProbeFigures {
  bench::Latencies Delays;
  long Errors = 0;
};

// Times `exchange` (which tells whether its answer was right) again and again until `end`.
template <class Exchange>
void Probe(Clock::time_point end, ProbeFigures& figures, Exchange exchange) {
  while (Clock::now() < end) {
    const auto start = Clock::now();
    const bool right = exchange();
    figures.Delays.Add(start);
    figures.Errors += right ? 0 : 1;
  }
}

// Fetches the framework's style sheet.
void FetchStaticFile(uint16_t port, Clock::time_point end, ProbeFigures& figures) {
  HttpClient client(port);
  Probe(end, figures, [&] { return client.Get("/iw/iwsec.css").result_int() == 200; });
}

// Posts the sign-in page back with a typed name and no event: a session's ordinary round trip
// through its handlers, without a password to check.
void PostBackWithoutSigningIn(uint16_t port, Clock::time_point end, ProbeFigures& figures) {
  HttpClient client(port);
  web::WireResponse page = client.Get("/");
  Probe(end, figures, [&] {
    page = client.Post("/", PostBackFields(page.body(), "", {{"edUserName", "someone"}}));
    return page.result_int() == 200 && !web::testing::HiddenField(page.body(), "IW_Seq").empty();
  });
}

void RunLevel(const Settings& settings, uint16_t port, int signIns) {
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(settings.Seconds));
  std::vector<SignInFigures> figures(static_cast<size_t>(signIns));
  std::vector<std::thread> clients;
  for (auto& mine : figures) {
    clients.emplace_back([&mine, port, end] {
      RunClient(mine.Errors, [&] { SignInAgainAndAgain(port, end, mine); });
    });
  }
  ProbeFigures file;
  ProbeFigures postBack;
  std::thread files([&] { RunClient(file.Errors, [&] { FetchStaticFile(port, end, file); }); });
  std::thread postBacks(
      [&] { RunClient(postBack.Errors, [&] { PostBackWithoutSigningIn(port, end, postBack); }); });
  for (auto& client : clients) {
    client.join();
  }
  files.join();
  postBacks.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  SignInFigures total;
  for (const auto& one : figures) {
    total.SignedIn += one.SignedIn;
    total.Busy += one.Busy;
    total.Errors += one.Errors;
  }
  std::printf("%8d %10.1f %8.1f %10s %10s %10s %10s %7ld\n", signIns,
              static_cast<double>(total.SignedIn) / elapsed,
              static_cast<double>(total.Busy) / elapsed, Cell(file.Delays, 0.5).c_str(),
              Cell(file.Delays, 0.99).c_str(), Cell(postBack.Delays, 0.5).c_str(),
              Cell(postBack.Delays, 0.99).c_str(), total.Errors + file.Errors + postBack.Errors);
  std::fflush(stdout);
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  return bench::ParseNumberOptions(argc, argv,
                                   {{"--seconds", &settings.Seconds},
                                    {"--threads", &settings.ServerThreads},
                                    {"--workers", &settings.Workers}});
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(stderr, "usage: signin_load_bench [--seconds S] [--threads N] [--workers N]\n");
    return 2;
  }
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("iwsec-signin-bench-" + std::to_string(getpid()));
  int status = 0;
  try {
    const demo::StoreSetup setup = demo::PrepareStore(dataDir.string(), "", kPassword);
    demo::DemoApplication application(setup.Path);
    web::HttpServerOptions options;
    options.Port = 0;
    options.Threads = settings.ServerThreads;
    options.Workers = settings.Workers;
    options.AccessLog = [](std::string_view) {};
    web::HttpServer server(application.Application(), options);
    // As a host does that runs other than a worker per core.
    const core::WorkLimits hashing = core::PasswordWorkLimitsFor(settings.Workers);
    core::PasswordWork().SetLimits(hashing);
    std::printf(
        "I/O threads: %d, workers: %d, password work: %d at once and %d waiting, %.1f s per "
        "level, demo sign-ins on loopback\n\n",
        settings.ServerThreads, settings.Workers, hashing.Running, hashing.Waiting,
        settings.Seconds);
    std::printf("%8s %10s %8s %10s %10s %10s %10s %7s\n", "sign-ins", "signed/s", "busy/s",
                "file p50", "file p99", "post p50", "post p99", "errors");
    for (const int signIns : {0, 8, 32}) {
      RunLevel(settings, server.GetPort(), signIns);
    }
    std::printf("\n(delays in ms; \"sign-ins\" is the number of clients signing in at once)\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "signin_load_bench: %s\n", e.what());
    status = 1;
  }
  std::filesystem::remove_all(dataDir);
  return status;
}
