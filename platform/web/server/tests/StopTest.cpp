// The graceful stop: no new connections, the request in flight is answered and its connection
// closed, idle connections are closed, Wait returns; and the stop on SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

// Whether connecting fails within a second: the listening socket has closed.
bool RefusesConnections(uint16_t port) {
  for (int i = 0; i < 100; ++i) {
    try {
      HttpClient probe(port);
    } catch (const std::runtime_error&) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(GracefulStop, AnswersTheRequestInFlightAndClosesEverything) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.RequestDeadline = 5s;  // the request in flight must not be cut off while the test waits
  TestServer server(options);
  HttpClient idle(server.Port());
  ASSERT_TRUE(idle.Send("GET /iw/iwsec.css HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  ASSERT_TRUE(idle.Read(3s).has_value());
  HttpClient busy(server.Port());
  // The interim answer shows that the server holds the header and waits for the body.
  ASSERT_TRUE(
      busy.Send("POST / HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n"
                "Content-Length: 3\r\n\r\n"));
  const auto interim = busy.Read(3s);
  ASSERT_TRUE(interim.has_value());
  ASSERT_EQ(interim->result_int(), 100u);

  server.Server().Stop();
  EXPECT_TRUE(RefusesConnections(server.Port()));
  EXPECT_TRUE(idle.ClosedWithin(3s));

  ASSERT_TRUE(busy.Send("a=b"));
  const auto answer = busy.Read(3s);
  ASSERT_TRUE(answer.has_value()) << "the request in flight was not answered";
  EXPECT_EQ(answer->result_int(), 303u);
  EXPECT_FALSE(answer->keep_alive());
  EXPECT_TRUE(busy.ClosedWithin(3s));
  server.Server().Wait();
}

TEST(GracefulStop, StopsWithoutConnectionsAndTwice) {
  TestServer server;
  server.Server().Stop();
  server.Server().Stop();
  server.Server().Wait();
  EXPECT_TRUE(RefusesConnections(server.Port()));
}

TEST(GracefulStop, CutsOffWhatOutlastsTheGrace) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.RequestDeadline = 30s;
  options.StopGrace = 200ms;
  TestServer server(options);
  HttpClient busy(server.Port());
  ASSERT_TRUE(
      busy.Send("POST / HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n"
                "Content-Length: 3\r\n\r\n"));
  ASSERT_TRUE(busy.Read(3s).has_value());
  server.Server().Stop();
  server.Server().Wait();  // returns after the grace, though the request never ends
  EXPECT_TRUE(busy.ClosedWithin(3s));
}

class SignalStop : public ::testing::TestWithParam<int> {};

TEST_P(SignalStop, StopsTheServer) {
  TestServer server;
  server.Server().StopOnSignals();
  HttpClient idle(server.Port());
  ASSERT_EQ(std::raise(GetParam()), 0);
  server.Server().Wait();
  EXPECT_TRUE(idle.ClosedWithin(3s));
  EXPECT_TRUE(RefusesConnections(server.Port()));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStop, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) {
                           return std::string(row.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
}  // namespace web::testing
