// The HTTP server of the web layer: listens on a TCP address, reads requests on keep-alive
// connections with I/O threads that each serve connections of their own, and hands each request to
// the application's request-to-response core through HttpAdapter: files, refusals and signed-in
// sessions' requests on the I/O thread that read them, guests' requests and downloads on a pool of
// workers, one request of a session at a time. It guards itself
// against clients: a deadline for reading a request (so that a client trickling bytes is cut off),
// an idle timeout between requests, a deadline for writing an answer, and limits on header and body
// size. It stops gracefully: no new connections, the requests in flight are answered, idle
// connections are closed. Meanwhile it has the application end the sessions that expired.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/Application.h"
#include "platform/web/server/AccessLog.h"
#include "platform/web/server/HttpExchange.h"

namespace web {

// One worker per core.
int DefaultWorkerCount();

struct HttpServerOptions {
  // Where to listen. Port 0 takes a free port; GetPort tells which.
  std::string Address = "127.0.0.1";
  uint16_t Port = 8080;
  // The Host names answered (AllowedHosts, HostNames.h); others get 421. Empty: localhost,
  // 127.0.0.1, [::1] and Address, each with the port; when Address is every address (0.0.0.0,
  // ::), the machine's names and addresses instead of Address, and a warning at start.
  std::vector<std::string> Hosts;
  // The reverse proxies whose X-Forwarded-For names the client (ClientAddress.h); none at first.
  std::vector<std::string> TrustedProxyAddresses;
  // I/O threads: they read requests, answer files, refusals and signed-in sessions' requests,
  // and write answers; each serves the connections it was given.
  int Threads = 4;
  // Threads that run guests' handlers (sign-ins among them) and downloads.
  int Workers = DefaultWorkerCount();
  // How many requests one session may have pending at once, the one being handled included;
  // the next one is answered 503. They wait in the session's queue, not on a thread.
  size_t SessionQueue = 8;
  HttpLimits Limits;
  // From the first byte of a request to its last.
  std::chrono::milliseconds RequestDeadline{10'000};
  // How long a keep-alive connection may wait for its next request.
  std::chrono::milliseconds IdleTimeout{5'000};
  // For writing one answer, against clients that stop reading.
  std::chrono::milliseconds WriteDeadline{10'000};
  // After a stop, how long requests in flight may take before the server closes them.
  std::chrono::milliseconds StopGrace{10'000};
  // Where access log lines go; stderr when empty.
  AccessLogSink AccessLog;
  // Where warnings at start go, a line each; stderr when empty.
  std::function<void(std::string_view)> Warnings;
  // How sessions live. The server gives these to the application when it starts, and ends
  // expired sessions from time to time.
  SessionSettings Sessions;
};

class HttpServer {
 public:
  // Listens and starts the threads. Raises EWebError with the address and the reason when the
  // address cannot be used, or naming a host name or trusted proxy that is not one.
  // `application` must outlive the server.
  HttpServer(WebApplication& application, HttpServerOptions options);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  // Stops, waits, and waits for the handlers still running.
  ~HttpServer();

  const std::string& GetAddress() const;
  // The port listened on (the one chosen when the options said 0).
  uint16_t GetPort() const;

  // Begins a graceful stop: closes the listening socket and idle connections; connections with
  // a request in flight (being read, handled or waiting in its session's queue) close once they
  // have answered it. Thread-safe; later calls do nothing.
  void Stop();
  // Returns once the server has stopped: after Stop, when every connection has closed or
  // StopGrace has passed (the rest are then cut off, and requests still waiting for a worker
  // are dropped unhandled). Call from one thread at a time.
  void Wait();
  // Stops the server when the process receives SIGINT or SIGTERM. Call at most once, before Stop.
  void StopOnSignals();

 private:
  struct State;
  std::unique_ptr<State> FState;
};

// Serves until SIGINT or SIGTERM, then stops gracefully; returns the process exit code (0).
int RunUntilSignalled(HttpServer& server);

}  // namespace web
