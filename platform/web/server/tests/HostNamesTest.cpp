// The Host names the server answers: the defaults for a listening address and port, the names it
// is given, and over a connection 421 for any other name, with a warning when it listens on every
// address and guesses the machine's names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/web/WebError.h"
#include "platform/web/server/HostNames.h"
#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

struct HostRow {
  const char* Name;
  std::vector<std::string> Given;
  std::string Listen;
  uint16_t Port;
  std::vector<const char*> Answered;
  std::vector<const char*> Refused;
};

class HostList : public ::testing::TestWithParam<HostRow> {};

TEST_P(HostList, AnswersItsNamesOnly) {
  const AllowedHosts hosts(GetParam().Given, GetParam().Listen, GetParam().Port,
                           {"box", "box.example.org", "192.0.2.44", "[2001:db8::44]"});
  for (const char* host : GetParam().Answered) {
    EXPECT_TRUE(hosts.Allows(host)) << host;
  }
  for (const char* host : GetParam().Refused) {
    EXPECT_FALSE(hosts.Allows(host)) << host;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostList,
    ::testing::Values(HostRow{"LoopbackDefaults",
                              {},
                              "127.0.0.1",
                              8080,
                              {"localhost:8080", "LocalHost:8080", "127.0.0.1:8080", "[::1]:8080"},
                              {"localhost", "localhost:8081", "rebound.example:8080", "box:8080",
                               "127.0.0.2:8080", "", "localhost:8080.evil"}},
                      HostRow{"TheListeningAddress",
                              {},
                              "192.0.2.7",
                              8443,
                              {"192.0.2.7:8443", "localhost:8443"},
                              {"192.0.2.7", "192.0.2.44:8443"}},
                      HostRow{"AnIPv6ListeningAddress",
                              {},
                              "2001:db8::5",
                              8080,
                              {"[2001:db8::5]:8080", "[::1]:8080"},
                              {"2001:db8::5:8080", "[2001:db8::5]"}},
                      HostRow{"OnPort80AlsoWithoutThePort",
                              {},
                              "127.0.0.1",
                              80,
                              {"localhost", "localhost:80", "127.0.0.1"},
                              {"localhost:8080"}},
                      HostRow{"EveryAddressGuessesTheMachinesNames",
                              {},
                              "0.0.0.0",
                              8080,
                              {"box:8080", "box.example.org:8080", "192.0.2.44:8080",
                               "[2001:db8::44]:8080", "localhost:8080"},
                              {"0.0.0.0:8080", "rebound.example:8080", "box"}},
                      HostRow{"GivenNamesReplaceTheDefaults",
                              {"demo.example.org", "Admin.Example.org:8443", "[2001:db8::9]"},
                              "0.0.0.0",
                              8080,
                              {"demo.example.org:8080", "demo.example.org",
                               "admin.example.org:8443", "[2001:db8::9]:8080"},
                              {"admin.example.org:8080", "admin.example.org", "localhost:8080",
                               "box:8080", "demo.example.org:8443"}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(HostList, RefusesEntriesThatAreNoHostByName) {
  for (const char* entry : {"", "::1", "evil.example/path", "name:", "name:0", "name:65536",
                            "name:80x", "[not-v6]", "white space"}) {
    try {
      AllowedHosts hosts({entry}, "127.0.0.1", 8080);
      ADD_FAILURE() << "accepted '" << entry << "'";
    } catch (const EWebError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + entry + "'"), std::string::npos)
          << e.what();
    }
  }
}

// The head of an answer to a request for `host`.
std::optional<WireResponse> AskFor(uint16_t port, const std::string& host) {
  HttpClient client(port);
  if (!client.Send("GET /iw/iwsec.css HTTP/1.1\r\nHost: " + host + "\r\n\r\n")) {
    return std::nullopt;
  }
  return client.Read();
}

TEST(HostList, OtherNamesAreMisdirectedOverAConnection) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Hosts = {};
  TestServer server(options);
  const std::string port = std::to_string(server.Port());
  const auto answered = AskFor(server.Port(), "127.0.0.1:" + port);
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(answered->result_int(), 200u);
  for (const std::string& host : {"rebound.example:" + port, std::string("localhost")}) {
    const auto refused = AskFor(server.Port(), host);
    ASSERT_TRUE(refused.has_value()) << host;
    EXPECT_EQ(refused->result_int(), 421u) << host;
    EXPECT_EQ(refused->body(), "This server does not answer for that host name.\n");
  }
}

TEST(HostList, ListeningOnEveryAddressWithoutNamesWarnsWithWhatItAnswers) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Hosts = {};
  options.Address = "0.0.0.0";
  std::vector<std::string> warnings;
  options.Warnings = [&](std::string_view line) { warnings.emplace_back(line); };
  TestServer server(options);
  const std::string port = ":" + std::to_string(server.Port());
  ASSERT_EQ(warnings.size(), 1u);
  const std::vector<std::string> machine = MachineHostNames();
  ASSERT_FALSE(machine.empty());
  for (const std::string& name : {std::string("localhost"), machine.front()}) {
    EXPECT_NE(warnings[0].find(name + port), std::string::npos) << warnings[0];
    const auto answered = AskFor(server.Port(), name + port);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->result_int(), 200u) << name;
  }
  const auto refused = AskFor(server.Port(), "rebound.example" + port);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->result_int(), 421u);
}

TEST(HostList, GivenNamesNeedNoWarning) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.Address = "0.0.0.0";
  std::vector<std::string> warnings;
  options.Warnings = [&](std::string_view line) { warnings.emplace_back(line); };
  TestServer server(options);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace web::testing
