// The request core: the form codec, cookies, routes, and the session table (cookie, new id after
// sign-in, sign-out).
#include "platform/web/Random.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

struct CodecRow {
  const char* Name;
  std::string Body;
  std::optional<TFormFields> Fields;
};

class FormCodec : public ::testing::TestWithParam<CodecRow> {};

TEST_P(FormCodec, DecodesBodiesAndRefusesBrokenEscapes) {
  EXPECT_EQ(ParseFormUrlEncoded(GetParam().Body), GetParam().Fields);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormCodec,
    ::testing::Values(CodecRow{"Empty", "", TFormFields{}},
                      CodecRow{"Pairs", "a=1&b=2", TFormFields{{"a", "1"}, {"b", "2"}}},
                      CodecRow{"PlusAndPercent", "q=a+b%26c%3D", TFormFields{{"q", "a b&c="}}},
                      CodecRow{"RepeatedAndEmpty", "a=&a=x&&b",
                               TFormFields{{"a", ""}, {"a", "x"}, {"b", ""}}},
                      CodecRow{"Utf8", "n=%C3%A9", TFormFields{{"n", "\xC3\xA9"}}},
                      CodecRow{"BrokenEscape", "a=%zz", std::nullopt},
                      CodecRow{"TruncatedEscape", "a=%4", std::nullopt}),
    RowName());

TEST(FormCodec, EncodingRoundTrips) {
  const TFormFields fields = {{"IW_Event", "btOK"}, {"edName", "a b&c=d/\xC3\xA9%"}, {"x", ""}};
  EXPECT_EQ(ParseFormUrlEncoded(EncodeFormUrlEncoded(fields)), fields);
}

TEST(Cookies, SplitTrimAndKeepTheFirstOfARepeatedName) {
  const auto cookies = ParseCookieHeader(" IWSESSION=abc ; other=1;IWSESSION=late; broken; =x");
  EXPECT_EQ(cookies, (std::map<std::string, std::string>{{"IWSESSION", "abc"}, {"other", "1"}}));
}

struct RouteRow {
  const char* Name;
  std::string Method;
  std::string Path;
  int Status;
  std::string ContentType;  // checked when not empty
};

class Routes : public WebTest, public ::testing::WithParamInterface<RouteRow> {};

TEST_P(Routes, AnswerWithTheirStatus) {
  Request request = MakeRequest(GetParam().Method, GetParam().Path);
  const Response response = App.Handle(request);
  EXPECT_EQ(response.Status, GetParam().Status) << response.Body;
  if (!GetParam().ContentType.empty()) {
    EXPECT_EQ(response.Header("Content-Type"), GetParam().ContentType);
  }
  EXPECT_EQ(response.Header("X-Content-Type-Options"), "nosniff");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(
        RouteRow{"Page", "GET", "/", 200, "text/html; charset=utf-8"},
        RouteRow{"Script", "GET", "/iw/iwsec.js", 200, "text/javascript; charset=utf-8"},
        RouteRow{"StyleSheet", "GET", "/iw/iwsec.css", 200, "text/css; charset=utf-8"},
        RouteRow{"Unknown", "GET", "/nothing", 404, ""},
        RouteRow{"UnregisteredFile", "GET", "/files/nothing.gif", 404, ""},
        RouteRow{"PutPage", "PUT", "/", 405, ""}, RouteRow{"GetAsync", "GET", "/async", 405, ""},
        RouteRow{"PostScript", "POST", "/iw/iwsec.js", 405, ""}),
    RowName());

TEST_F(WebTest, TheFrameworkScriptAndStyleSheetAreServedWhole) {
  Request request = MakeRequest("GET", "/iw/iwsec.js");
  const Response script = App.Handle(request);
  EXPECT_NE(script.Body.find("data-confirm"), std::string::npos);
  EXPECT_EQ(script.Header("Content-Length"), std::to_string(script.Body.size()));
  request = MakeRequest("HEAD", "/iw/iwsec.js");
  EXPECT_TRUE(App.Handle(request).Body.empty());
}

struct ConditionalRow {
  const char* Name;
  std::string IfNoneMatch;  // "{tag}" stands for the file's own ETag
  int Status;
};

class ConditionalRequests : public WebTest, public ::testing::WithParamInterface<ConditionalRow> {};

TEST_P(ConditionalRequests, AnswerNotModifiedWhenTheBrowserHoldsTheCurrentBytes) {
  const Response first = App.Handle(MakeRequest("GET", "/iw/iwsec.css"));
  const std::string etag(first.Header("ETag"));
  ASSERT_EQ(etag.size(), 18u) << "a quoted 64-bit hash";
  EXPECT_EQ(first.Header("Cache-Control"), "no-cache");
  Request request = MakeRequest("GET", "/iw/iwsec.css");
  std::string condition = GetParam().IfNoneMatch;
  if (const size_t at = condition.find("{tag}"); at != std::string::npos) {
    condition.replace(at, 5, etag);
  }
  request.Headers.emplace_back("If-None-Match", condition);
  const Response response = App.Handle(request);
  EXPECT_EQ(response.Status, GetParam().Status);
  EXPECT_EQ(response.Header("ETag"), etag);
  EXPECT_EQ(response.Body.empty(), GetParam().Status == 304);
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionalRequests,
                         ::testing::Values(ConditionalRow{"SameTag", "{tag}", 304},
                                           ConditionalRow{"TagInAList", "\"0\", {tag} ,\"1\"", 304},
                                           ConditionalRow{"WeakTag", "W/{tag}", 304},
                                           ConditionalRow{"Any", "*", 304},
                                           ConditionalRow{"OtherTag", "\"0123456789abcdef\"", 200},
                                           ConditionalRow{"Empty", "", 200}),
                         RowName());

TEST_F(WebTest, FilesOfDifferentBytesHaveDifferentTags) {
  const Response script = App.Handle(MakeRequest("GET", "/iw/iwsec.js"));
  const Response style = App.Handle(MakeRequest("GET", "/iw/iwsec.css"));
  EXPECT_NE(script.Header("ETag"), style.Header("ETag"));
  EXPECT_EQ(App.Handle(MakeRequest("HEAD", "/iw/iwsec.js")).Header("ETag"), script.Header("ETag"));
}

TEST_F(WebTest, ANewSessionGetsAnHttpOnlyStrictCookieOnce) {
  const Response& first = Browser.Open();
  const std::string cookie(first.Header("Set-Cookie"));
  EXPECT_NE(cookie.find("IWSESSION="), std::string::npos);
  EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos);
  EXPECT_GE(Browser.GetSession().GetId().size(), 32u);  // at least 128 random bits
  EXPECT_TRUE(Browser.Open().Header("Set-Cookie").empty());
  EXPECT_EQ(App.GetSessionCount(), 1u);
  web::testing::TTestSession other(App);
  other.Open();
  EXPECT_NE(other.GetSession().GetId(), Browser.GetSession().GetId());
  EXPECT_NE(other.GetSession().GetToken(), Browser.GetSession().GetToken());
  EXPECT_EQ(App.GetSessionCount(), 2u);
}

TEST_F(WebTest, AnUnknownSessionCookieStartsANewSession) {
  Request request = MakeRequest("GET", "/");
  request.Cookies["IWSESSION"] = "forged";
  const Response response = App.Handle(request);
  EXPECT_EQ(response.Status, 200);
  EXPECT_EQ(App.FindSession("forged"), nullptr);
  EXPECT_NE(response.Header("Set-Cookie").find("IWSESSION="), std::string_view::npos);
}

TEST_F(WebTest, ANewIdAfterSignInRetiresTheOldOneAndTheOldToken) {
  Browser.Open();
  const std::string oldId = Browser.GetSession().GetId();
  const std::string oldToken = Browser.GetSession().GetToken();
  TSampleForm* form = &Sample();
  Browser.GetSession().RenewId();
  EXPECT_NE(Browser.GetSession().GetToken(), oldToken) << "at once, for this request's answer";
  Browser.Open();
  EXPECT_EQ(App.FindSession(oldId), nullptr);
  EXPECT_NE(Browser.GetSession().GetId(), oldId);
  EXPECT_EQ(&Sample(), form);  // same session, same forms
  EXPECT_EQ(App.GetSessionCount(), 1u);
  TFormFields fields = Browser.PageFields();
  web::testing::TTestSession::SetField(fields, "IW_Token", MaskSecret(oldToken));
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::WrongToken) << "a token read before sign-in";
  Browser.Click("btOpen");
  EXPECT_EQ(Browser.LastRefusal(), Refusal::None) << "the page carries the new one";
}

TEST_F(WebTest, SignOutEndsTheSessionAndItsCookie) {
  Browser.Open();
  const std::string oldId = Browser.GetSession().GetId();
  bool destroyed = false;
  Sample().Destroyed = &destroyed;
  Browser.GetSession().Terminate();
  const Response& response = Browser.Open();
  EXPECT_NE(response.Header("Set-Cookie").find("Max-Age=0"), std::string_view::npos);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(App.FindSession(oldId), nullptr);
  EXPECT_EQ(App.GetSessionCount(), 0u);
}

TEST_F(WebTest, SessionDataIsCreatedPerSessionAndFreedWithIt) {
  int live = 0;
  struct TCounted : rtl::TComponent {
    explicit TCounted(int& counter) : TComponent(nullptr), Counter(counter) { ++Counter; }
    ~TCounted() override { --Counter; }
    int& Counter;
  };
  App.SetSessionData([&](Session&) { return std::make_unique<TCounted>(live); });
  Browser.Open();
  EXPECT_EQ(live, 1);
  EXPECT_NE(dynamic_cast<TCounted*>(Browser.GetSession().GetData()), nullptr);
  App.EndSession(Browser.GetSession().GetId());
  EXPECT_EQ(live, 0);
}

TEST(Application, WithoutAMainFormAnswersAServerError) {
  WebApplication app;
  Request request = MakeRequest("GET", "/");
  const Response response = app.Handle(request);
  EXPECT_EQ(response.Status, 500);
  EXPECT_EQ(response.Body, "The web application has no main form");
}

}  // namespace
}  // namespace web::tests
