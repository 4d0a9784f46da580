// The server tests' fixture.
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {

HttpServerOptions TestServer::ShortOptions() {
  HttpServerOptions options;
  options.Port = 0;
  options.Threads = 2;
  options.RequestDeadline = 400ms;
  options.IdleTimeout = 2s;
  options.WriteDeadline = 2s;
  options.StopGrace = 3s;
  return options;
}

TestServer::TestServer(HttpServerOptions options)
    : FServer(FSample.Application(), WithLog(std::move(options))) {}

HttpServerOptions TestServer::WithLog(HttpServerOptions options) {
  options.AccessLog = [this](std::string_view line) {
    std::lock_guard lock(FLogLock);
    FLog.emplace_back(line);
  };
  return options;
}

std::vector<std::string> TestServer::LogLines() const {
  std::lock_guard lock(FLogLock);
  return FLog;
}

}  // namespace web::testing
