// The server tests' fixture.
#include "platform/web/server/tests/TestServer.h"

#include <algorithm>

#include "platform/web/server/testing/HttpClient.h"

namespace web::testing {

HttpServerOptions TestServer::ShortOptions() {
  HttpServerOptions options;
  options.Port = 0;
  options.Threads = 2;
  options.Workers = 2;
  options.RequestDeadline = 400ms;
  options.IdleTimeout = 2s;
  options.WriteDeadline = 2s;
  options.StopGrace = 3s;
  // The raw requests of the tests name localhost without the port; HttpClient names its address.
  options.Hosts = {"localhost", "127.0.0.1"};
  return options;
}

TestServer::TestServer(HttpServerOptions options)
    : FSample(std::in_place),
      FApplication(FSample->Application()),
      FServer(FApplication, WithLog(std::move(options))) {}

TestServer::TestServer(WebApplication& application, HttpServerOptions options)
    : FApplication(application), FServer(FApplication, WithLog(std::move(options))) {}

HttpServerOptions TestServer::WithLog(HttpServerOptions options) {
  options.AccessLog = [this](std::string_view line) {
    std::lock_guard lock(FLogLock);
    FLog.emplace_back(line);
    FLogged.notify_all();
  };
  return options;
}

std::vector<std::string> TestServer::LogLines() const {
  std::lock_guard lock(FLogLock);
  return FLog;
}

bool TestServer::WaitForLogLine(std::string_view text, std::chrono::milliseconds timeout) {
  std::unique_lock lock(FLogLock);
  return FLogged.wait_for(lock, timeout, [&] {
    return std::any_of(FLog.begin(), FLog.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  });
}

std::string PageRequest(const std::string& cookie) {
  return "GET / HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie + "\r\n\r\n";
}

std::string PostBackRequest(const std::string& cookie, const WireResponse& page,
                            const std::string& control) {
  const std::string body = EncodeFormUrlEncoded(PostBackFields(page.body(), control));
  return "POST /event HTTP/1.1\r\nHost: localhost\r\nCookie: " + cookie +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string CookieOf(const WireResponse& response) {
  const std::string value(response[beast_http::field::set_cookie]);
  return value.substr(0, value.find(';'));
}

}  // namespace web::testing
