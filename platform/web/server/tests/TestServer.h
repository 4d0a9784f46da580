// The server tests' fixture: the sample application served on a free loopback port with short
// deadlines, its access log kept in memory.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/web/server/HttpServer.h"
#include "platform/web/server/sample/SampleApplication.h"

namespace web::testing {

using namespace std::chrono_literals;

class TestServer {
 public:
  // Port 0, two threads, a request deadline of a fraction of a second.
  static HttpServerOptions ShortOptions();

  explicit TestServer(HttpServerOptions options = ShortOptions());

  HttpServer& Server() { return FServer; }
  uint16_t Port() const { return FServer.GetPort(); }
  WebApplication& Application() { return FSample.Application(); }
  std::vector<std::string> LogLines() const;

 private:
  HttpServerOptions WithLog(HttpServerOptions options);

  sample::SampleApplication FSample;
  mutable std::mutex FLogLock;
  std::vector<std::string> FLog;
  HttpServer FServer;
};

}  // namespace web::testing
