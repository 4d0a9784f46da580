// Load on the HTTP server over loopback: for 1, 16, 64 and 256 concurrent sessions, each a
// keep-alive connection that loads the sample page and then clicks its Count button again and
// again (a post-back, with a page load every tenth request), for a bounded time. Prints requests
// and post-backs per second, median and 99th-percentile latency and errors (an answer that is not
// 200, or a page that did not count the click), then the process's peak resident memory and the
// memory an idle session holds.
//
//   http_load_bench [--seconds S] [--threads N] [--workers N] [--idle-sessions M]
//
// Server and clients share the process, so the clients' threads compete with the server's for
// the cores; on a machine with few cores the figures are lower than a separate client would see.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoadBench.h"
#include "platform/web/server/HttpServer.h"
#include "platform/web/server/sample/SampleApplication.h"
#include "platform/web/server/testing/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using web::testing::HttpClient;

struct Settings {
  double Seconds = 3;
  int ServerThreads = 4;
  int Workers = web::DefaultWorkerCount();
  int IdleSessions = 2000;
};

struct ClientFigures {
  bench::Latencies Latency;
  long PostBacks = 0;
  long Errors = 0;
};

web::HttpServerOptions ServerOptions(const Settings& settings) {
  web::HttpServerOptions options;
  options.Port = 0;
  options.Threads = settings.ServerThreads;
  options.Workers = settings.Workers;
  options.AccessLog = [](std::string_view) {};  // a line per request would measure the terminal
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
  bench::Latencies latencies;
  long postBacks = 0;
  long errors = 0;
  for (const auto& one : figures) {
    latencies.Append(one.Latency);
    postBacks += one.PostBacks;
    errors += one.Errors;
  }
  std::printf("%8d %10zu %10.0f %12.0f %8.3f %8.3f %7ld\n", sessions, latencies.Count(),
              static_cast<double>(latencies.Count()) / elapsed,
              static_cast<double>(postBacks) / elapsed, latencies.Percentile(0.5),
              latencies.Percentile(0.99), errors);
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
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(
        stderr,
        "usage: http_load_bench [--seconds S] [--threads N] [--workers N] [--idle-sessions M]\n");
    return 2;
  }
  std::printf(
      "I/O threads: %d, workers: %d, %.1f s per level, sample form post-backs on loopback\n\n",
      settings.ServerThreads, settings.Workers, settings.Seconds);
  std::printf("%8s %10s %10s %12s %8s %8s %7s\n", "sessions", "requests", "req/s", "postbacks/s",
              "p50 ms", "p99 ms", "errors");
  for (const int sessions : {1, 16, 64, 256}) {
    RunLevel(settings, sessions);
  }
  std::printf("\npeak resident memory: %ld KiB\n", StatusKiB("VmHWM"));
  MeasureIdleSessions(settings);
  return 0;
}
