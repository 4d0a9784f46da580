// Connections under load and against misbehaving clients: many keep-alive connections at once,
// pipelining, "100 Continue", a client that trickles its request, idle connections, and an
// address that cannot be listened on.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/web/WebError.h"
#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

const std::string kGetPage = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
const std::string kGetStyle = "GET /iw/iwsec.css HTTP/1.1\r\nHost: localhost\r\n\r\n";

// Generous bounds where a test asserts that an answer comes, not how soon: a loaded machine or a
// sanitized build may take seconds for what takes milliseconds alone.
constexpr auto kAnswered = 30s;

TEST(Connections, TwoHundredKeepAliveConnectionsAreAnsweredAtOnce) {
  HttpServerOptions options = TestServer::ShortOptions();
  constexpr int kClients = 200;
  options.IdleTimeout = kAnswered;  // the later connections wait for the earlier ones' answers
  options.Sessions.GuestsPerClient = kClients;  // every client comes from the loopback address
  TestServer server(options);
  std::vector<std::unique_ptr<HttpClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<HttpClient>(server.Port()));
  }
  // Every request is out before any answer is read, so all connections are open together.
  for (auto& client : clients) {
    ASSERT_TRUE(client->Send(kGetPage));
  }
  std::vector<WireResponse> pages;
  std::set<std::string> cookies;
  for (auto& client : clients) {
    auto page = client->Read(kAnswered);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->result_int(), 200u);
    cookies.insert(CookieOf(*page));
    pages.push_back(std::move(*page));
  }
  EXPECT_EQ(cookies.size(), static_cast<size_t>(kClients)) << "each connection is its own session";
  // The second round on the same connections: a post-back that each session counts.
  for (int i = 0; i < kClients; ++i) {
    ASSERT_TRUE(clients[i]->Send(PostBackRequest(CookieOf(pages[i]), pages[i], "btCount")));
  }
  for (auto& client : clients) {
    const auto page = client->Read(kAnswered);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->result_int(), 200u);
    EXPECT_NE(page->body().find("Clicks: 1"), std::string::npos);
  }
  EXPECT_EQ(server.Application().GetSessionCount(), static_cast<size_t>(kClients));
}

TEST(Connections, PipelinedRequestsAreAnsweredInOrder) {
  TestServer server;
  HttpClient client(server.Port());
  ASSERT_TRUE(client.Send(kGetStyle + "GET /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n" +
                          "HEAD /iw/iwsec.js HTTP/1.1\r\nHost: localhost\r\n\r\n" + kGetStyle));
  const unsigned expected[] = {200, 404, 200, 200};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto response = client.Read(3s, i == 2);
    ASSERT_TRUE(response.has_value()) << "answer " << i;
    EXPECT_EQ(response->result_int(), expected[i]) << "answer " << i;
  }
}

TEST(Connections, ClientWaitingForContinueGetsItThenTheAnswer) {
  TestServer server;
  HttpClient client(server.Port());
  const std::string body = "a=b";
  ASSERT_TRUE(
      client.Send("POST / HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n"
                  "Content-Length: 3\r\n\r\n"));
  const auto interim = client.Read(3s);
  ASSERT_TRUE(interim.has_value());
  EXPECT_EQ(interim->result_int(), 100u);
  ASSERT_TRUE(client.Send(body));
  const auto page = client.Read(3s);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->result_int(), 303u);  // a post of the page is answered with the way to it
}

TEST(Connections, SlowClientIsCutOffWhileOthersAreServed) {
  TestServer server;  // a request deadline of 400 ms
  HttpClient slow(server.Port());
  HttpClient other(server.Port());
  ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\nHost: localhost\r\n"));
  std::optional<WireResponse> cutOff;
  int othersServed = 0;
  // One byte at a time, each well within any idle limit, for longer than the deadline.
  for (int i = 0; i < 60 && !cutOff; ++i) {
    if (!slow.Send("X")) {
      break;
    }
    cutOff = slow.Read(50ms);
    ASSERT_TRUE(other.Send(kGetStyle));
    const auto served = other.Read(3s);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->result_int(), 200u);
    ++othersServed;
  }
  ASSERT_TRUE(cutOff.has_value()) << "the trickling client was never cut off";
  EXPECT_EQ(cutOff->result_int(), 408u);
  EXPECT_TRUE(slow.ClosedWithin(3s));
  EXPECT_GT(othersServed, 0);
}

TEST(Connections, IdleKeepAliveConnectionIsClosed) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.IdleTimeout = 200ms;
  TestServer server(options);
  HttpClient client(server.Port());
  ASSERT_TRUE(client.Send(kGetStyle));
  ASSERT_TRUE(client.Read(3s).has_value());
  // Closed without an answer: there is no request to answer.
  EXPECT_TRUE(client.ClosedWithin(3s));
}

TEST(Connections, ConnectionThatNeverSpeaksIsClosed) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.IdleTimeout = 200ms;
  TestServer server(options);
  HttpClient client(server.Port());
  EXPECT_TRUE(client.ClosedWithin(3s));
}

TEST(Connections, ClientThatStopsReadingIsCutOff) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.WriteDeadline = 300ms;
  options.IdleTimeout = 10s;  // so that only the write deadline can close it in time
  TestServer server(options);
  HttpClient client(server.Port(), "127.0.0.1", 16 * 1024);
  // Far more answer bytes than the socket buffers hold, and the client reads none of them: once
  // the buffers are full the write deadline passes, however long the server took to fill them.
  std::string requests;
  for (int i = 0; i < 2000; ++i) {
    requests += "GET /iw/iwsec.js HTTP/1.1\r\nHost: localhost\r\n\r\n";
  }
  ASSERT_TRUE(client.Send(requests));
  EXPECT_TRUE(client.HungUpWithin(kAnswered));
}

struct ListenCase {
  const char* Name;
  std::string Address;
  bool PortTaken;
  const char* Message;
};

class ListenFailure : public ::testing::TestWithParam<ListenCase> {};

TEST_P(ListenFailure, SaysWhy) {
  TestServer first;
  HttpServerOptions options = TestServer::ShortOptions();
  options.Address = GetParam().Address;
  options.Port = GetParam().PortTaken ? first.Port() : 0;
  sample::SampleApplication sample;
  try {
    HttpServer server(sample.Application(), options);
    FAIL() << "the server started";
  } catch (const EWebError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListenFailure,
    ::testing::Values(ListenCase{"PortTaken", "127.0.0.1", true, "Cannot listen on 127.0.0.1:"},
                      ListenCase{"NotAnAddress", "localhost", false,
                                 "The server address 'localhost' is not an IP address"},
                      ListenCase{"ForeignAddress", "192.0.2.1", false,
                                 "Cannot listen on 192.0.2.1:0"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace web::testing
