// Raw requests against a running server, each with the status it must get and whether the
// server then closes the connection: the routes, and every kind of malformed or oversized
// request. A connection left open must still answer the next request correctly, which also
// catches an answer that sent more or fewer bytes than it declared.
#include <gtest/gtest.h>

#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

enum class After { KeepsOpen, Closes };

struct RawCase {
  const char* Name;
  std::string Raw;
  int Status;  // 0: no answer, the connection just closes
  After Connection;
};

std::string Get(const std::string& target, const std::string& extra = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + extra + "\r\n";
}

std::string Post(const std::string& target, const std::string& headers, const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n" + body;
}

std::string Sized(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n";
}

void PrintTo(const RawCase& row, std::ostream* out) {
  *out << row.Name;
}

class RawRequestTest : public ::testing::TestWithParam<RawCase> {
 protected:
  TestServer FServer;
};

TEST_P(RawRequestTest, IsAnsweredWithItsStatus) {
  const RawCase& row = GetParam();
  HttpClient client(FServer.Port());
  ASSERT_TRUE(client.Send(row.Raw));
  const bool head = row.Raw.rfind("HEAD ", 0) == 0;
  const auto response = client.Read(3s, head);
  if (row.Status == 0) {
    EXPECT_FALSE(response.has_value());
  } else {
    ASSERT_TRUE(response.has_value()) << "no answer";
    EXPECT_EQ(response->result_int(), static_cast<unsigned>(row.Status)) << response->body();
    EXPECT_NE(response->find("Content-Security-Policy"), response->end());
    EXPECT_EQ((*response)["X-Content-Type-Options"], "nosniff");
    if (row.Status >= 400 && !head) {
      EXPECT_FALSE(response->body().empty()) << "an error answer says what went wrong";
    }
  }
  if (row.Connection == After::Closes) {
    EXPECT_TRUE(client.ClosedWithin(3s));
  } else {
    ASSERT_TRUE(client.Send(Get("/iw/iwsec.css")));
    const auto next = client.Read(3s);
    ASSERT_TRUE(next.has_value()) << "the connection did not answer its next request";
    EXPECT_EQ(next->result_int(), 200u);
    EXPECT_NE(next->body().find("iw-"), std::string::npos);
  }
}

const std::string kBigField = "X-Filler: " + std::string(9000, 'a') + "\r\n";

std::string ManyFields() {
  std::string fields;
  for (int i = 0; i < 200; ++i) {
    fields += "X-Field-" + std::to_string(i) + ": " + std::string(40, 'b') + "\r\n";
  }
  return fields;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RawRequestTest,
    ::testing::Values(
        // Routes.
        RawCase{"Page", Get("/"), 200, After::KeepsOpen},
        RawCase{"PageWithQuery", Get("/?x=1"), 200, After::KeepsOpen},
        RawCase{"PageHttp10", "GET / HTTP/1.0\r\n\r\n", 200, After::Closes},
        RawCase{"PageHttp10KeepAlive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200,
                After::KeepsOpen},
        RawCase{"ConnectionClose", Get("/", "Connection: close\r\n"), 200, After::Closes},
        RawCase{"Script", Get("/iw/iwsec.js"), 200, After::KeepsOpen},
        RawCase{"StyleSheetWithQuery", Get("/iw/iwsec.css?v=2"), 200, After::KeepsOpen},
        RawCase{"HeadOfScript", "HEAD /iw/iwsec.js HTTP/1.1\r\nHost: localhost\r\n\r\n", 200,
                After::KeepsOpen},
        RawCase{"HeadOfPage", "HEAD / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405, After::KeepsOpen},
        RawCase{"UnregisteredFile", Get("/files/nothing.gif"), 404, After::KeepsOpen},
        RawCase{"UnknownPath", Get("/admin"), 404, After::KeepsOpen},
        RawCase{"DotSegments", Get("/files/../iw/iwsec.js"), 404, After::KeepsOpen},
        RawCase{
            "MalformedPostBack",
            Post("/", "Content-Type: application/x-www-form-urlencoded\r\n" + Sized("%zz"), "%zz"),
            303, After::KeepsOpen},
        RawCase{"ChunkedPostBack",
                Post("/", "Transfer-Encoding: chunked\r\n", "3\r\na=b\r\n0\r\n\r\n"), 303,
                After::KeepsOpen},
        RawCase{"EventWithoutFields", Post("/event", Sized(""), ""), 200, After::KeepsOpen},
        RawCase{"AsyncWithoutFields", Post("/async", Sized(""), ""), 409, After::KeepsOpen},
        // Methods.
        RawCase{"DeleteOfPage", "DELETE / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405,
                After::KeepsOpen},
        RawCase{"UnknownMethod", "BREW / HTTP/1.1\r\nHost: localhost\r\n\r\n", 405,
                After::KeepsOpen},
        RawCase{"PostOfScript", Post("/iw/iwsec.js", Sized(""), ""), 405, After::KeepsOpen},
        RawCase{"GetOfAsync", Get("/async"), 405, After::KeepsOpen},
        // Malformed requests.
        RawCase{"NotHttp", "hello there\r\n\r\n", 400, After::Closes},
        RawCase{"ControlInTarget", "GET /\x01 HTTP/1.1\r\nHost: localhost\r\n\r\n", 400,
                After::Closes},
        RawCase{"SpaceInFieldName", Get("/", "Bad Name: x\r\n"), 400, After::Closes},
        RawCase{"HttpVersion2", "GET / HTTP/2.0\r\nHost: localhost\r\n\r\n", 400, After::Closes},
        RawCase{"Http2Preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400, After::Closes},
        RawCase{"NoHost", "GET / HTTP/1.1\r\n\r\n", 400, After::Closes},
        RawCase{"TwoHosts", Get("/", "Host: other\r\n"), 400, After::Closes},
        RawCase{"AbsoluteTarget", "GET http://localhost/ HTTP/1.1\r\nHost: localhost\r\n\r\n", 400,
                After::Closes},
        RawCase{"AsteriskTarget", "OPTIONS * HTTP/1.1\r\nHost: localhost\r\n\r\n", 400,
                After::Closes},
        // Framing.
        RawCase{"LengthThenChunked",
                Post("/", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n",
                     "3\r\na=b\r\n0\r\n\r\n"),
                400, After::Closes},
        RawCase{"ChunkedThenLength",
                Post("/", "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n",
                     "3\r\na=b\r\n0\r\n\r\n"),
                400, After::Closes},
        RawCase{"ConflictingLengths",
                Post("/", "Content-Length: 3\r\nContent-Length: 4\r\n", "a=b"), 400, After::Closes},
        RawCase{"ListOfLengths", Post("/", "Content-Length: 3, 4\r\n", "a=b"), 400, After::Closes},
        RawCase{"NonNumericLength", Post("/", "Content-Length: abc\r\n", ""), 400, After::Closes},
        RawCase{"NegativeLength", Post("/", "Content-Length: -3\r\n", ""), 400, After::Closes},
        RawCase{"UnknownCoding", Post("/", "Transfer-Encoding: gzip\r\n", "a=b"), 400,
                After::Closes},
        RawCase{"CodingsBeforeChunked",
                Post("/", "Transfer-Encoding: gzip, chunked\r\n", "3\r\na=b\r\n0\r\n\r\n"), 400,
                After::Closes},
        RawCase{"UnknownCodingWithLength",
                Post("/", "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n", "a=b"), 400,
                After::Closes},
        RawCase{"BadChunkSize", Post("/", "Transfer-Encoding: chunked\r\n", "zz\r\na=b\r\n"), 400,
                After::Closes},
        // Limits.
        RawCase{"HeaderFieldTooLarge", Get("/", kBigField), 431, After::Closes},
        RawCase{"TooManyHeaderBytes", Get("/", ManyFields()), 431, After::Closes},
        RawCase{"BodyTooLarge", Post("/", "Content-Length: 2000000\r\n", ""), 413, After::Closes},
        RawCase{"ChunkTooLarge", Post("/", "Transfer-Encoding: chunked\r\n", "200000\r\n"), 413,
                After::Closes},
        RawCase{"BodyAtLimit", Post("/", "Content-Length: 1048576\r\n", std::string(1048576, 'a')),
                303, After::KeepsOpen},
        // Deadlines: a request that never ends is cut off.
        RawCase{"HeaderNeverEnds", "GET / HTTP/1.1\r\nHost: localhost\r\n", 408, After::Closes},
        RawCase{"BodyNeverEnds", Post("/", "Content-Length: 10\r\n", "abc"), 408, After::Closes}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace web::testing
