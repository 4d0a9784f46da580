// What the server sends and logs, seen from a client: the security headers and a page that runs
// only the framework's own script; session cookies, the cap and expiry through the server's
// settings; sign-in and sign-out retiring the old id; an access log without secrets.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

std::string Header(const WireResponse& response, std::string_view name) {
  const auto it = response.find(boost::beast::string_view(name.data(), name.size()));
  return it == response.end() ? std::string() : std::string(it->value());
}

TEST(SecurityHeaders, ThePagePermitsOnlyScriptsOfItsOwnOriginAndLoadsOnlyTheFrameworks) {
  TestServer server;
  HttpClient client(server.Port());
  const WireResponse page = client.Get("/");
  ASSERT_EQ(page.result_int(), 200u);
  const std::string policy = Header(page, "Content-Security-Policy");
  for (const char* directive : {"default-src 'self'", "script-src 'self'", "object-src 'none'",
                                "base-uri 'none'", "frame-ancestors 'none'"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_EQ(Header(page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(Header(page, "Referrer-Policy"), "no-referrer");
  // Every script element loads a file of this server and holds no code itself.
  const std::regex script(R"(<script([^>]*)>([^<]*)</script>)");
  int scripts = 0;
  for (auto it = std::sregex_iterator(page.body().begin(), page.body().end(), script);
       it != std::sregex_iterator(); ++it, ++scripts) {
    EXPECT_NE((*it)[1].str().find(" src=\"/iw/iwsec.js\""), std::string::npos) << it->str();
    EXPECT_TRUE((*it)[2].str().empty()) << it->str();
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_FALSE(std::regex_search(page.body(), std::regex(R"(<[^>]*\son[a-z]+\s*=)")));
  const WireResponse code = client.Get("/iw/iwsec.js");
  EXPECT_EQ(code.result_int(), 200u);
  EXPECT_EQ(Header(code, "Content-Type"), "text/javascript; charset=utf-8");
}

TEST(SessionCookies, BehindTlsTheCookieIsSecureAndHostBound) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Sessions.BehindTls = true;
  TestServer server(options);
  HttpClient client(server.Port());
  const std::string cookie = Header(client.Get("/"), "Set-Cookie");
  EXPECT_EQ(cookie.rfind("__Host-IWSESSION=", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict; Secure"), std::string::npos);
  EXPECT_EQ(cookie.find("Domain"), std::string::npos);
  EXPECT_TRUE(Header(client.Get("/"), "Set-Cookie").empty()) << "the cookie came back";
}

TEST(SessionCookies, BeyondTheCapANewSessionGetsServiceUnavailableOnlyWhenTheCapIsSignedIn) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Sessions.MaxSessions = 1;
  TestServer server(options);
  HttpClient first(server.Port());
  HttpClient second(server.Port());
  const WireResponse page = first.Get("/");
  EXPECT_EQ(page.result_int(), 200u);
  EXPECT_EQ(second.Get("/").result_int(), 200u) << "a guest gives its place to a newcomer";
  first.Post("/", PostBackFields(first.Get("/").body(), "btSignIn"));
  const WireResponse refused = second.Get("/");
  EXPECT_EQ(refused.result_int(), 503u);
  // About 20 minutes: when the signed-in session ends unless it is used.
  const int retryAfter = std::stoi(Header(refused, "Retry-After"));
  EXPECT_GT(retryAfter, 19 * 60);
  EXPECT_LE(retryAfter, 20 * 60);
  EXPECT_EQ(second.Get("/iw/iwsec.css").result_int(), 200u) << "files need no session";
  EXPECT_NE(first.Get("/").body().find("Signed in"), std::string::npos);
}

TEST(SessionCookies, TheServerEndsIdleSessionsByItself) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Sessions.IdleTimeout = std::chrono::seconds(1);
  TestServer server(options);
  HttpClient client(server.Port());
  client.Get("/");
  EXPECT_EQ(server.Application().GetSessionCount(), 1u);
  for (int i = 0; i < 300 && server.Application().GetSessionCount() != 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(server.Application().GetSessionCount(), 0u);
}

struct EndRow {
  const char* Name;
  const char* Button;
  bool SameSession;  // else the page the browser is sent on to starts a new one
};

class SignInAndOut : public ::testing::TestWithParam<EndRow> {};

TEST_P(SignInAndOut, LeaveTheOldIdWorthless) {
  TestServer server;
  HttpClient browser(server.Port());
  WireResponse page = browser.Get("/");
  page = browser.Post("/", PostBackFields(page.body(), "btCount"));
  ASSERT_NE(page.body().find("Clicks: 1"), std::string::npos);
  const std::string oldCookie = browser.Cookie();
  page = browser.Post("/", PostBackFields(page.body(), GetParam().Button));
  EXPECT_EQ(page.result_int(), 200u);
  EXPECT_FALSE(browser.Cookie().empty());
  EXPECT_NE(browser.Cookie(), oldCookie);
  EXPECT_NE(page.body().find(GetParam().SameSession ? "Clicks: 1" : "Clicks: 0"),
            std::string::npos);
  HttpClient intruder(server.Port());
  intruder.SetCookie(oldCookie);
  const WireResponse fresh = intruder.Get("/");
  EXPECT_NE(fresh.body().find("Clicks: 0"), std::string::npos) << "a new session, not the old";
  EXPECT_NE(intruder.Cookie(), oldCookie);
}

INSTANTIATE_TEST_SUITE_P(Table, SignInAndOut,
                         ::testing::Values(EndRow{"SignIn", "btSignIn", true},
                                           EndRow{"SignOut", "btSignOut", false}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(AccessLog, HasALinePerRequestAndNoSecret) {
  TestServer server;
  HttpClient browser(server.Port());
  WireResponse page = browser.Get("/?password=query-secret");
  const std::string token = HiddenField(page.body(), "IW_Token");
  const std::string sessionId = browser.Cookie().substr(browser.Cookie().find('=') + 1);
  page = browser.Post("/", PostBackFields(page.body(), "btCount",
                                          {{"edName", "typed-name"}, {"edSecret", "hunter2"}}));
  browser.Post("/async", PostBackFields(page.body(), "edName", {{"edName", "typed-again"}}));
  browser.Get("/files/nothing.gif");
  browser.Send("nonsense\r\n\r\n");
  ASSERT_TRUE(browser.Read().has_value());
  ASSERT_TRUE(browser.ClosedWithin(3s));

  const std::vector<std::string> lines = server.LogLines();
  ASSERT_EQ(lines.size(), 6u);
  const std::string prefix = " " + sessionId.substr(0, kLoggedSessionIdLength);
  EXPECT_EQ(lines[0].rfind("127.0.0.1 GET / 200 ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("127.0.0.1 POST / 303 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("127.0.0.1 GET / 200 ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("127.0.0.1 POST /async 200 ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("127.0.0.1 GET /files/nothing.gif 404 ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("127.0.0.1 - - 400 ", 0), 0u) << lines[5];
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - prefix.size()), prefix) << lines[i];
  }
  for (const std::string& line : lines) {
    for (const std::string& secret :
         {std::string("query-secret"), std::string("hunter2"), std::string("typed-name"),
          std::string("typed-again"), token, sessionId}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace web::testing
