// A download written as it is sent: chunked to HTTP/1.1 clients, gzip-compressed as a whole for
// those that take it, to the connection's close for HTTP/1.0, the connection kept for the next
// request; a producer that fails cuts the answer off; a client that goes away ends the producer
// and frees the session. Each for a guest, whose handlers run on the workers, and for a
// signed-in session, whose handlers run on the connection's I/O thread while its producer does
// not.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Session.h"
#include "platform/web/server/BodyStream.h"
#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/TestServer.h"
#include "platform/web/server/tests/Waiting.h"
#include "platform/web/testing/TestSession.h"

namespace web::testing {

const rtl::TResourceTable& GateResources();

namespace {

constexpr auto kAnswered = 30s;

// What the download's lines say; set by each test before the click.
struct TDownloadPlan {
  int Lines = 20'000;
  int FailAfter = -1;  // lines written before the producer raises; -1: never
  std::atomic<int> Written{0};
  Events Ended;  // the producer returned or raised
};

std::string LineOf(int i) {
  return "line " + std::to_string(i) + ",some text that compresses well\r\n";
}

std::string Expected(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += LineOf(i);
  }
  return text;
}

class TDownloadForm : public TIWAppForm {
  RTL_CLASS(TDownloadForm)

 public:
  using TIWAppForm::TIWAppForm;
  TIWButton* btDownload = nullptr;
  TDownloadPlan* Plan = nullptr;

  void btDownloadClick(rtl::TObject*) {
    GetSession().AnswerWithAttachment("lines.csv", "text/csv; charset=utf-8",
                                      [plan = Plan](const TBodyWriter& write) {
                                        struct TEnd {
                                          Events& Ended;
                                          ~TEnd() { Ended.Add(); }
                                        } end{plan->Ended};
                                        for (int i = 0; i < plan->Lines; ++i) {
                                          if (i == plan->FailAfter) {
                                            throw rtl::Exception("The store went away");
                                          }
                                          write(LineOf(i));
                                          ++plan->Written;
                                        }
                                      });
  }
};

const rtl::TClassInfo& TDownloadForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDownloadForm, TIWAppForm>("TDownloadForm")
          .Field("btDownload", &TDownloadForm::btDownload)
          .Method("btDownloadClick", &TDownloadForm::btDownloadClick);
  return info;
}

// Whether the downloading session is signed in.
class Download : public ::testing::TestWithParam<bool> {
 protected:
  Download() : FModule("web_server_tests", {&GateResources()}) {
    FApplication.SetMainForm([this](Session& session) {
      session.SetSignedIn(GetParam());
      auto form = session.CreateForm<TDownloadForm>();
      form->Plan = &FPlan;
      return form;
    });
    HttpServerOptions options = TestServer::ShortOptions();
    options.RequestDeadline = 5s;
    options.WriteDeadline = 5s;
    FServer.emplace(FApplication, options);
  }

  // The click's request as the page's script sends it, with `extra` header lines, over
  // HTTP/`version`.
  std::string Click(const std::string& extra, const char* version = "1.1") {
    HttpClient browser(FServer->Port());
    const WireResponse page = browser.Get("/");
    FCookie = browser.Cookie();
    std::string request = PostBackRequest(FCookie, page, "btDownload");
    request.replace(request.find("HTTP/1.1"), 8, std::string("HTTP/") + version);
    return request.insert(request.find("\r\n") + 2, extra);
  }

  TDownloadPlan FPlan;
  TScopedModule FModule;
  WebApplication FApplication;
  std::optional<TestServer> FServer;
  std::string FCookie;
};

TEST_P(Download, TravelsChunkedOrToTheCloseAndArrivesWhole) {
  struct Row {
    const char* Name;
    const char* Version;
    std::string Extra;
    bool Gzip;
  };
  const Row rows[] = {
      {"chunked", "1.1", "", false},
      {"chunked and compressed", "1.1", "Accept-Encoding: gzip\r\n", true},
      {"to the close for HTTP/1.0", "1.0", "", false},
  };
  const std::string expected = Expected(FPlan.Lines);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    HttpClient client(FServer->Port());
    ASSERT_TRUE(client.Send(Click(row.Extra, row.Version)));
    const std::optional<WireResponse> answer = client.Read(kAnswered);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result_int(), 200u);
    EXPECT_EQ((*answer)[beast_http::field::content_disposition],
              "attachment; filename=\"lines.csv\"");
    EXPECT_EQ(answer->count(beast_http::field::content_length), 0u);
    EXPECT_EQ(answer->chunked(), std::string(row.Version) == "1.1");
    EXPECT_EQ((*answer)[beast_http::field::content_encoding], row.Gzip ? "gzip" : "");
    EXPECT_EQ(row.Gzip ? Gunzip(answer->body()) : answer->body(), expected);
    if (answer->chunked()) {
      // The connection goes on: the next request on it is answered.
      ASSERT_TRUE(client.Send(PageRequest(FCookie)));
      const std::optional<WireResponse> page = client.Read(kAnswered);
      ASSERT_TRUE(page.has_value());
      EXPECT_EQ(page->result_int(), 200u);
    } else {
      EXPECT_TRUE(client.ClosedWithin(kAnswered));
    }
  }
}

TEST_P(Download, AProducerThatFailsCutsTheAnswerOff) {
  FPlan.FailAfter = FPlan.Lines / 2;
  HttpClient client(FServer->Port());
  ASSERT_TRUE(client.Send(Click("")));
  EXPECT_FALSE(client.Read(kAnswered).has_value()) << "the answer must not look complete";
  EXPECT_TRUE(FPlan.Ended.WaitFor(1, kAnswered));
  EXPECT_EQ(FPlan.Written, FPlan.FailAfter);
}

TEST_P(Download, AClientThatGoesAwayEndsTheProducerAndFreesTheSession) {
  FPlan.Lines = 50'000'000;  // far more than a test would wait for
  {
    HttpClient client(FServer->Port(), "127.0.0.1", 16 * 1024);
    ASSERT_TRUE(client.Send(Click("")));
  }  // closed without reading
  ASSERT_TRUE(FPlan.Ended.WaitFor(1, kAnswered));
  EXPECT_LT(FPlan.Written, FPlan.Lines);
  HttpClient next(FServer->Port());
  ASSERT_TRUE(next.Send(PageRequest(FCookie)));
  const std::optional<WireResponse> page = next.Read(kAnswered);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->result_int(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Download, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "SignedIn" : "Guest";
                         });

TEST(BodyStreamTest, AWriterRunsAtMostItsBoundAheadOfTheReader) {
  constexpr size_t kPiece = 1000;
  constexpr size_t kTotal = 8'000'000;
  constexpr size_t kBound = BodyStream::kInFlight + 2 * (BodyStream::kGather + kPiece);
  BodyStream stream;
  std::atomic<size_t> written{0};
  std::thread writer([&] {
    for (size_t at = 0; at < kTotal; at += kPiece) {
      // Counted before it is handed over, so the reader never sees more than was counted.
      written += kPiece;
      stream.Write(std::string(kPiece, static_cast<char>('a' + at / kPiece % 26)));
    }
    stream.Finish(true);
  });
  std::string received;
  std::string bytes;
  size_t mostAhead = 0;
  for (;;) {
    const size_t ahead = written - received.size();
    mostAhead = std::max(mostAhead, ahead);
    const BodyStream::TState state = stream.Take(bytes);
    received += bytes;
    if (state != BodyStream::TState::More) {
      EXPECT_EQ(state, BodyStream::TState::Complete);
      break;
    }
  }
  writer.join();
  EXPECT_LE(mostAhead, kBound);
  ASSERT_EQ(received.size(), kTotal);
  for (size_t at = 0; at < kTotal; at += kPiece) {
    ASSERT_EQ(received[at], static_cast<char>('a' + at / kPiece % 26)) << at;
  }
}

TEST(BodyStreamTest, EndsFailedOrAbandoned) {
  const std::string piece(BodyStream::kGather, 'x');
  {
    SCOPED_TRACE("the writer failed: what it handed over comes, then the failure");
    BodyStream stream;
    EXPECT_TRUE(stream.Write(piece));
    stream.Write("not handed over");
    stream.Finish(false);
    std::string bytes;
    EXPECT_EQ(stream.Take(bytes), BodyStream::TState::More);
    EXPECT_EQ(bytes, piece);
    EXPECT_EQ(stream.Take(bytes), BodyStream::TState::Failed);
    EXPECT_EQ(bytes, "");
  }
  {
    SCOPED_TRACE("the reader let go: the writer's next hand-over raises");
    BodyStream stream;
    stream.Abandon();
    EXPECT_FALSE(stream.Write("short"));
    EXPECT_THROW(stream.Write(piece), EClientGone);
  }
}

}  // namespace
}  // namespace web::testing
