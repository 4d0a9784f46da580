// The client a request is counted for: the peer, unless the peer is a trusted proxy, which names
// the client as the rightmost X-Forwarded-For entry that is not a trusted proxy itself; and over
// a connection, the client the access log names.
#include <gtest/gtest.h>

#include "platform/web/WebError.h"
#include "platform/web/server/ClientAddress.h"
#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

struct ForwardRow {
  const char* Name;
  std::vector<std::string> Trusted;
  std::string Peer;
  THeaderList Headers;
  std::string Client;
};

class ForwardedFor : public ::testing::TestWithParam<ForwardRow> {};

TEST_P(ForwardedFor, NamesTheClientOnlyWhereTrustedProxiesWroteIt) {
  const TrustedProxies proxies(GetParam().Trusted);
  EXPECT_EQ(proxies.ClientOf(GetParam().Peer, GetParam().Headers), GetParam().Client);
}

const std::vector<std::string> kProxies = {"10.0.0.1", "10.0.0.2", "2001:db8::1"};

INSTANTIATE_TEST_SUITE_P(
    Table, ForwardedFor,
    ::testing::Values(
        ForwardRow{"NoProxiesTheHeaderIsIgnored",
                   {},
                   "192.0.2.9",
                   {{"X-Forwarded-For", "203.0.113.5"}},
                   "192.0.2.9"},
        ForwardRow{"APeerThatIsNoProxyIsTheClient",
                   kProxies,
                   "192.0.2.9",
                   {{"X-Forwarded-For", "203.0.113.5"}},
                   "192.0.2.9"},
        ForwardRow{"AProxysClient",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "203.0.113.5"}},
                   "203.0.113.5"},
        ForwardRow{"WhatTheClientWroteBeforeIsPassedOver",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "198.51.100.1, 203.0.113.5"}},
                   "203.0.113.5"},
        ForwardRow{"ProxiesInARowArePassedOver",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "198.51.100.1,203.0.113.5 , 10.0.0.2"}},
                   "203.0.113.5"},
        ForwardRow{
            "SeveralFieldsAreOneList",
            kProxies,
            "10.0.0.2",
            {{"X-Forwarded-For", "198.51.100.1, 203.0.113.5"}, {"x-forwarded-for", "10.0.0.1"}},
            "203.0.113.5"},
        ForwardRow{"AnIPv6Client",
                   kProxies,
                   "2001:db8::1",
                   {{"X-Forwarded-For", "2001:DB8:0:0::77"}},
                   "2001:db8::77"},
        ForwardRow{"APeerMappedIntoIPv6",
                   kProxies,
                   "::ffff:10.0.0.1",
                   {{"X-Forwarded-For", "[2001:db8::77]"}},
                   "2001:db8::77"},
        ForwardRow{"AProxyWithoutTheHeaderIsTheClient", kProxies, "10.0.0.1", {}, "10.0.0.1"},
        ForwardRow{"OnlyProxiesListed",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "10.0.0.2"}},
                   "10.0.0.1"},
        ForwardRow{"AnEntryThatIsNoAddress",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "203.0.113.5, unknown"}},
                   "10.0.0.1"},
        ForwardRow{"AnEntryWithAPort",
                   kProxies,
                   "10.0.0.1",
                   {{"X-Forwarded-For", "203.0.113.5:4711"}},
                   "10.0.0.1"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(TrustedProxies, ThatAreNoAddressesAreRefusedByName) {
  for (const char* entry : {"proxy.example", "10.0.0.300", "", "10.0.0.0/8"}) {
    try {
      TrustedProxies proxies({"10.0.0.1", entry});
      ADD_FAILURE() << "accepted '" << entry << "'";
    } catch (const EWebError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("The trusted proxy '") + entry + "' is not an IP address");
    }
  }
}

TEST(TrustedProxies, NameTheClientInTheAccessLog) {
  HttpServerOptions options = TestServer::ShortOptions();
  options.TrustedProxyAddresses = {"127.0.0.1"};
  TestServer server(options);
  HttpClient proxy(server.Port());
  ASSERT_TRUE(proxy.Send(
      "GET /iw/iwsec.css HTTP/1.1\r\nHost: localhost\r\nX-Forwarded-For: 203.0.113.5\r\n\r\n"));
  ASSERT_TRUE(proxy.Read().has_value());
  EXPECT_TRUE(server.WaitForLogLine("203.0.113.5 GET /iw/iwsec.css 200"));
}

}  // namespace
}  // namespace web::testing
