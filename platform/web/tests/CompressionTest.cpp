// Compression and the masked token: answers over a kilobyte travel gzip-compressed to clients
// that take gzip, the framework's files from copies compressed once; pictures and short answers
// travel as they are; and the anti-forgery token reads differently in every answer.
#include <regex>

#include "platform/web/Compression.h"
#include "platform/web/Random.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using web::testing::Gunzip;

struct AcceptRow {
  const char* Name;
  const char* Header;
  bool Gzip;
};

class AcceptEncoding : public ::testing::TestWithParam<AcceptRow> {};

TEST_P(AcceptEncoding, TakesGzipWhenNamedOrCoveredByAStarWithAWeightAboveZero) {
  EXPECT_EQ(AcceptsGzip(GetParam().Header), GetParam().Gzip);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptEncoding,
    ::testing::Values(AcceptRow{"Browser", "gzip, deflate, br, zstd", true},
                      AcceptRow{"Alone", "gzip", true}, AcceptRow{"OtherCase", "GZip", true},
                      AcceptRow{"OldName", "x-gzip", true},
                      AcceptRow{"Weighted", "br;q=1.0, gzip;q=0.5", true},
                      AcceptRow{"WeightedZero", "gzip;q=0", false},
                      AcceptRow{"WeightedZeroWithDecimals", "gzip; q=0.000", false},
                      AcceptRow{"Star", "*", true}, AcceptRow{"StarZero", "*;q=0", false},
                      AcceptRow{"RefusedDespiteStar", "gzip;q=0, *", false},
                      AcceptRow{"OthersOnly", "deflate, br", false},
                      AcceptRow{"Identity", "identity", false}, AcceptRow{"None", "", false}),
    RowName());

// A request as a browser sends it, taking gzip or not.
Request Taking(Request request, const char* acceptEncoding) {
  request.Headers.emplace_back("Accept-Encoding", acceptEncoding);
  return request;
}

// The page without the values that differ from answer to answer.
std::string Stable(const std::string& page) {
  return std::regex_replace(page, std::regex("name=\"IW_(Token|Seq)\" value=\"[0-9a-f]+\""), "");
}

TEST_F(WebTest, ThePageTravelsCompressedOnlyToClientsThatTakeGzip) {
  Browser.Open();
  const std::string cookie = Browser.GetSession().GetId();
  auto page = [&](const char* accept) {
    Request request = Taking(MakeRequest("GET", "/"), accept);
    request.Cookies["IWSESSION"] = cookie;
    return App.Handle(request);
  };
  const Response plain = page("deflate");
  const Response compressed = page("gzip");
  EXPECT_GT(plain.Body.size(), kCompressAbove);
  EXPECT_EQ(plain.Header("Content-Encoding"), "");
  EXPECT_EQ(compressed.Header("Content-Encoding"), "gzip");
  for (const Response* answer : {&plain, &compressed}) {
    EXPECT_EQ(answer->Header("Vary"), "Accept-Encoding");
  }
  EXPECT_LT(compressed.Body.size(), plain.Body.size() / 2);
  EXPECT_EQ(Stable(Gunzip(compressed.Body)), Stable(plain.Body));
}

TEST_F(WebTest, ShortAnswersTravelAsTheyAre) {
  const Response refusal = App.Handle(Taking(MakeRequest("PUT", "/"), "gzip"));
  EXPECT_LE(refusal.Body.size(), kCompressAbove);
  EXPECT_EQ(refusal.Header("Content-Encoding"), "");
}

struct CodingRow {
  const char* Name;
  const char* ContentType;
  bool Compressible;
};

class CompressibleTypes : public ::testing::TestWithParam<CodingRow> {};

TEST_P(CompressibleTypes, TextJsonAndScriptAreCompressedPicturesAreNot) {
  EXPECT_EQ(IsCompressible(GetParam().ContentType), GetParam().Compressible);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompressibleTypes,
    ::testing::Values(CodingRow{"Page", "text/html; charset=utf-8", true},
                      CodingRow{"Json", "application/json", true},
                      CodingRow{"Script", "text/javascript; charset=utf-8", true},
                      CodingRow{"OtherCase", "Text/CSS", true},
                      CodingRow{"Gif", "image/gif", false}, CodingRow{"Png", "image/png", false},
                      CodingRow{"Bytes", "application/octet-stream", false},
                      CodingRow{"None", "", false}),
    RowName());

struct FileRow {
  const char* Name;
  const char* Path;
};

class FrameworkFiles : public WebTest, public ::testing::WithParamInterface<FileRow> {};

TEST_P(FrameworkFiles, ComeCompressedWithATagOfTheirOwnAndDecompressToThePlainBytes) {
  const Response plain = App.Handle(Taking(MakeRequest("GET", GetParam().Path), "identity"));
  const Response compressed = App.Handle(Taking(MakeRequest("GET", GetParam().Path), "gzip"));
  ASSERT_EQ(compressed.Status, 200);
  EXPECT_EQ(compressed.Header("Content-Encoding"), "gzip");
  EXPECT_EQ(compressed.Header("Content-Length"), std::to_string(compressed.Body.size()));
  EXPECT_EQ(Gunzip(compressed.Body), plain.Body);
  EXPECT_NE(compressed.Header("ETag"), plain.Header("ETag"));
  // Each copy is current by its own tag only.
  for (const auto& [accept, tag, status] : {std::tuple{"gzip", compressed.Header("ETag"), 304},
                                            std::tuple{"identity", plain.Header("ETag"), 304},
                                            std::tuple{"gzip", plain.Header("ETag"), 200}}) {
    Request request = Taking(MakeRequest("GET", GetParam().Path), accept);
    request.Headers.emplace_back("If-None-Match", std::string(tag));
    const Response answer = App.Handle(request);
    EXPECT_EQ(answer.Status, status) << accept << " " << tag;
    EXPECT_EQ(answer.Header("Vary"), "Accept-Encoding");
  }
  const Response head = App.Handle(Taking(MakeRequest("HEAD", GetParam().Path), "gzip"));
  EXPECT_EQ(head.Header("Content-Length"), compressed.Header("Content-Length"));
  EXPECT_TRUE(head.Body.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FrameworkFiles,
                         ::testing::Values(FileRow{"Script", "/iw/iwsec.js"},
                                           FileRow{"StyleSheet", "/iw/iwsec.css"}),
                         RowName());

TEST(Gzip, RoundTripsEmptyShortAndLongTexts) {
  std::string noisy;
  for (int i = 0; i < 100'000; ++i) {
    noisy += std::to_string(i * 7919 % 10007) + (i % 3 == 0 ? "<li>" : ",");
  }
  for (const std::string& text : {std::string(), std::string("a"), noisy}) {
    EXPECT_EQ(Gunzip(Gzip(text)), text);
  }
}

TEST(GzipWriter, WritesOneMemberOfWhatItWasGivenInPieces) {
  std::string noisy;
  for (int i = 0; i < 200'000; ++i) {
    noisy += std::to_string(i * 7919 % 10007) + (i % 3 == 0 ? "\r\n" : ",");
  }
  struct Row {
    const char* Name;
    std::string Text;
    size_t Piece;
  };
  const Row rows[] = {
      {"nothing", "", 1},
      {"one short piece", "a,b\r\n", 100},
      {"many small pieces", noisy, 7},
      {"pieces larger than its output", noisy, 100'000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    std::string compressed;
    size_t largest = 0;
    TGzipWriter gzip([&](std::string_view piece) {
      compressed += piece;
      largest = std::max(largest, piece.size());
    });
    for (size_t at = 0; at < row.Text.size(); at += row.Piece) {
      gzip.Write(std::string_view(row.Text).substr(at, row.Piece));
    }
    gzip.Finish();
    EXPECT_EQ(Gunzip(compressed), row.Text);
    EXPECT_LE(largest, 32u * 1024);
  }
}

TEST_F(WebTest, TheTokenIsMaskedAfreshInEveryAnswerAndEveryMaskOfItIsAccepted) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 3; ++i) {
    Browser.Open();
    tokens.push_back(Browser.FieldValue("IW_Token"));
  }
  const std::string& token = Browser.GetSession().GetToken();
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_TRUE(IsMaskOf(tokens[i], token));
    EXPECT_EQ(tokens[i].find(token), std::string::npos);
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(tokens[i], tokens[j]);
    }
  }
  // An earlier answer's mask still names the token; the token as it stands, or a mask with one
  // digit changed, does not.
  const auto post = [&](const std::string& value) {
    TFormFields fields = Browser.PageFields();
    web::testing::TTestSession::SetField(fields, "IW_Token", value);
    web::testing::TTestSession::SetField(fields, "IW_Event", "btFail");
    return Browser.Post(fields).Refused;
  };
  EXPECT_EQ(post(tokens.front()), Refusal::None);
  EXPECT_EQ(post(token), Refusal::WrongToken);
  std::string changed = tokens.front();
  changed.back() = changed.back() == '0' ? '1' : '0';
  EXPECT_EQ(post(changed), Refusal::WrongToken);
}

}  // namespace
}  // namespace web::tests
