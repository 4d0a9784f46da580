// The registry of internal files: fixed URLs answered with resource bytes, found without regard
// to case, idempotent and safe to use from many threads; the host's icon answered at /favicon.ico.
#include <thread>

#include "platform/web/InternalFiles.h"
#include "platform/web/WebError.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using InternalFiles = WebTest;

TEST_F(InternalFiles, AnswerARegisteredURLWithTheResourceBytesFoundWithoutRegardToCase) {
  gInternalFiles.Add("IW_GFX_sample", "/files/sample.gif");
  gInternalFiles.Add("iw_gfx_SAMPLE", "/files/sample.gif");  // again: nothing changes
  EXPECT_TRUE(gInternalFiles.IsRegistered("/files/sample.gif"));
  Request request = MakeRequest("GET", "/files/sample.gif");
  const Response response = App.Handle(request);
  EXPECT_EQ(response.Status, 200);
  EXPECT_EQ(response.Body, "GIF89a-sample-bytes");
  EXPECT_EQ(response.Header("Content-Type"), "image/gif");
  request = MakeRequest("GET", "/files/never-registered.gif");
  EXPECT_EQ(App.Handle(request).Status, 404);
}

struct IconRow {
  const char* Name;
  std::string IconURL;
  std::string Method;
  int Status;
};

class FavIcon : public WebTest, public ::testing::WithParamInterface<IconRow> {};

TEST_P(FavIcon, AnswersWithTheFileTheIconURLNames) {
  gInternalFiles.Add("IW_GFX_sample", "/files/sample.gif");
  App.SetIconURL(GetParam().IconURL);
  const Response response = App.Handle(MakeRequest(GetParam().Method, "/favicon.ico"));
  EXPECT_EQ(response.Status, GetParam().Status);
  if (GetParam().Status == 200) {
    EXPECT_EQ(response.Body, "GIF89a-sample-bytes");
    EXPECT_EQ(response.Header("Content-Type"), "image/gif");
    EXPECT_FALSE(response.Header("ETag").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FavIcon,
                         ::testing::Values(IconRow{"Registered", "/files/sample.gif", "GET", 200},
                                           IconRow{"NoIcon", "", "GET", 404},
                                           IconRow{"NotRegistered", "/files/none.ico", "GET", 404},
                                           IconRow{"Posted", "/files/sample.gif", "POST", 405}),
                         RowName());

TEST(InternalFileRegistry, AddingAPairAgainChangesNothing) {
  web::testing::TScopedModule module("web_tests", {&TestResources()});
  TIWServerInternalFiles files;
  files.Add("IW_GFX_SAMPLE", "/files/a.gif");
  files.Add("iw_gfx_sample", "/files/a.gif");
  EXPECT_EQ(files.Count(), 1u);
  ASSERT_TRUE(files.Find("/files/a.gif").has_value());
  EXPECT_EQ(files.Find("/files/a.gif")->Name, "IW_GFX_SAMPLE");
}

struct UrlRow {
  const char* Name;
  std::string Resource;
  std::string Url;
};

class RefusedRegistrations : public ::testing::TestWithParam<UrlRow> {};

TEST_P(RefusedRegistrations, RaiseAndLeaveTheRegistryAsItWas) {
  web::testing::TScopedModule module("web_tests", {&TestResources()});
  TIWServerInternalFiles files;
  files.Add("IW_GFX_SAMPLE", "/files/taken.gif");
  EXPECT_THROW(files.Add(GetParam().Resource, GetParam().Url), EWebError);
  EXPECT_EQ(files.Count(), 1u);
  EXPECT_EQ(files.Find("/files/taken.gif")->Name, "IW_GFX_SAMPLE");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRegistrations,
    ::testing::Values(UrlRow{"OutsideFiles", "IW_GFX_SAMPLE", "/other/a.gif"},
                      UrlRow{"FolderOnly", "IW_GFX_SAMPLE", "/files/"},
                      UrlRow{"ParentFolder", "IW_GFX_SAMPLE", "/files/../secret"},
                      UrlRow{"Query", "IW_GFX_SAMPLE", "/files/a.gif?x=1"},
                      UrlRow{"Blank", "IW_GFX_SAMPLE", "/files/a b.gif"},
                      UrlRow{"Encoded", "IW_GFX_SAMPLE", "/files/%2e%2e/a"},
                      UrlRow{"Backslash", "IW_GFX_SAMPLE", "/files/a\\b.gif"},
                      UrlRow{"UnknownResource", "IW_GFX_NOTHING", "/files/n.gif"},
                      UrlRow{"OtherResourceForTakenURL", "TSECONDFORM", "/files/taken.gif"}),
    RowName());

TEST(InternalFileRegistry, ConcurrentAddsFromManyThreadsRegisterEveryPairOnce) {
  web::testing::TScopedModule module("web_tests", {&TestResources()});
  constexpr int kThreads = 8;
  constexpr int kUrls = 64;
  const auto local = std::make_unique<TIWServerInternalFiles>();
  for (TIWServerInternalFiles* files : {local.get(), &gInternalFiles}) {
    const size_t before = files->Count();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([files, t] {
        for (int i = 0; i < kUrls; ++i) {
          // Every thread adds every pair, starting at a different place.
          const int url = (i + t * 7) % kUrls;
          files->Add(url % 2 == 0 ? "IW_GFX_sample" : "TSecondForm",
                     "/files/concurrent" + std::to_string(url) + ".gif");
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(files->Count(), before + kUrls);
    for (int url = 0; url < kUrls; ++url) {
      const auto found = files->Find("/files/concurrent" + std::to_string(url) + ".gif");
      ASSERT_TRUE(found.has_value()) << url;
      EXPECT_EQ(found->Name, url % 2 == 0 ? "IW_GFX_SAMPLE" : "TSECONDFORM");
    }
  }
}

struct TypeRow {
  const char* Name;
  std::string Path;
  std::string Type;
};

class ContentTypes : public ::testing::TestWithParam<TypeRow> {};

TEST_P(ContentTypes, FollowTheExtension) {
  EXPECT_EQ(ContentTypeOf(GetParam().Path), GetParam().Type);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentTypes,
    ::testing::Values(TypeRow{"Gif", "/files/user.gif", "image/gif"},
                      TypeRow{"UpperCase", "/files/USER.GIF", "image/gif"},
                      TypeRow{"Png", "/files/a.png", "image/png"},
                      TypeRow{"Script", "/iw/iwsec.js", "text/javascript; charset=utf-8"},
                      TypeRow{"NoExtension", "/files/readme", "application/octet-stream"},
                      TypeRow{"DotInFolder", "/files/v1.2/readme", "application/octet-stream"}),
    RowName());

}  // namespace
}  // namespace web::tests
