// The server tests' fixture: an application (the sample unless a test brings its own) served on
// a free loopback port with short deadlines, its access log kept in memory; and the raw requests
// the tests send.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/server/HttpServer.h"
#include "platform/web/server/sample/SampleApplication.h"

namespace web::testing {

using namespace std::chrono_literals;

class TestServer {
 public:
  // Port 0, two I/O threads, two workers, a request deadline of a fraction of a second.
  static HttpServerOptions ShortOptions();

  // Serves the sample application.
  explicit TestServer(HttpServerOptions options = ShortOptions());
  // Serves `application`, which must outlive the server.
  TestServer(WebApplication& application, HttpServerOptions options);

  HttpServer& Server() { return FServer; }
  uint16_t Port() const { return FServer.GetPort(); }
  WebApplication& Application() { return FApplication; }
  std::vector<std::string> LogLines() const;
  // Whether a log line holding `text` is written within `timeout`.
  bool WaitForLogLine(std::string_view text, std::chrono::milliseconds timeout = 3s);

 private:
  HttpServerOptions WithLog(HttpServerOptions options);

  std::optional<sample::SampleApplication> FSample;
  WebApplication& FApplication;
  mutable std::mutex FLogLock;
  std::condition_variable FLogged;
  std::vector<std::string> FLog;
  HttpServer FServer;
};

// A GET of the page with the session cookie `cookie` ("name=value").
std::string PageRequest(const std::string& cookie);
// The event the page's script sends when `control` of `page` is clicked, with the session
// cookie `cookie`; answered with what changed.
std::string PostBackRequest(const std::string& cookie, const WireResponse& page,
                            const std::string& control);
// The "name=value" of the cookie that `response` sets.
std::string CookieOf(const WireResponse& response);

}  // namespace web::testing
