// Guests' handlers run on the workers, not on the I/O threads: while they wait, files and other
// sessions are answered, and a signed-in session is answered on its connection's I/O thread
// even while every worker is held; a session's requests wait in its queue without holding a
// thread, and the one beyond its bound is refused; a stop answers what waits, or after its grace
// closes it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/web/server/testing/HttpClient.h"
#include "platform/web/server/tests/GateApplication.h"
#include "platform/web/server/tests/TestServer.h"

namespace web::testing {
namespace {

// A session whose click waits at the gate, with the page loads that wait behind it, each on a
// connection of its own.
struct HeldSession {
  std::unique_ptr<HttpClient> Click;
  std::vector<std::unique_ptr<HttpClient>> Loads;
};

class Workers : public ::testing::Test {
 protected:
  // One I/O thread, so that a handler run on it would hold every connection; three workers.
  static HttpServerOptions Options() {
    HttpServerOptions options = TestServer::ShortOptions();
    options.Threads = 1;
    options.Workers = 3;
    options.RequestDeadline = 5s;
    return options;
  }

  ~Workers() override { FGate.Open(); }  // a failed expectation must not leave handlers held

  TestServer& Serve(HttpServerOptions options = Options()) {
    FServer.emplace(FApplication.Application(), std::move(options));
    return *FServer;
  }

  // Opens a session and clicks its Wait button; returns once `held` clicks wait at the gate.
  bool HoldClick(HeldSession& session, int held) {
    HttpClient browser(FServer->Port());
    const WireResponse page = browser.Get("/");
    FCookie = browser.Cookie();
    session.Click = std::make_unique<HttpClient>(FServer->Port());
    return session.Click->Send(PostBackRequest(FCookie, page, "btWait")) && FGate.WaitFor(held);
  }

  // A held click and, behind it, one page load more than the session may have pending; returns
  // once that one has been refused, when the others wait in the session's queue.
  bool FillQueue(HeldSession& session) {
    if (!HoldClick(session, 1)) {
      return false;
    }
    for (size_t i = 0; i < Options().SessionQueue; ++i) {
      session.Loads.push_back(std::make_unique<HttpClient>(FServer->Port()));
      if (!session.Loads.back()->Send(PageRequest(FCookie))) {
        return false;
      }
    }
    return FServer->WaitForLogLine(" 503 ");
  }

  // The statuses of the answers the loads get, in the loads' order; 0 for none.
  static std::vector<unsigned> Statuses(HeldSession& session) {
    std::vector<unsigned> statuses;
    for (auto& load : session.Loads) {
      const auto answer = load->Read(3s);
      statuses.push_back(answer ? answer->result_int() : 0);
    }
    return statuses;
  }

  Gate FGate;
  GateApplication FApplication{FGate};
  std::optional<TestServer> FServer;
  std::string FCookie;  // of the last session held
};

TEST_F(Workers, FilesAndOtherSessionsAreAnsweredWhileHandlersWait) {
  TestServer& server = Serve();
  HeldSession first;
  ASSERT_TRUE(FillQueue(first));
  HeldSession second;
  ASSERT_TRUE(HoldClick(second, 2)) << "a second session's click waited for the first";
  // Two of the three workers are held, the first session's queue is full: the third worker and
  // the I/O thread are free for everyone else.
  HttpClient other(server.Port());
  EXPECT_EQ(other.Get("/iw/iwsec.css").result_int(), 200u);
  const WireResponse page = other.Get("/");
  EXPECT_EQ(page.result_int(), 200u);
  EXPECT_EQ(other.Post("/", PostBackFields(page.body(), "")).result_int(), 200u)
      << "another session's post-back";
}

TEST_F(Workers, ASignedInSessionIsAnsweredOnItsIOThreadWhileEveryWorkerIsHeld) {
  TestServer& server = Serve();
  HttpClient user(server.Port());
  WireResponse page = user.Get("/");
  {
    const std::shared_ptr<Session> session =
        FApplication.Application().FindSession(ParseCookieHeader(user.Cookie())["IWSESSION"]);
    ASSERT_NE(session, nullptr);
    std::lock_guard lock(session->Lock());
    session->SetSignedIn(true);
  }
  page = user.Get("/");  // the table follows the sign-in once a request of the session is done
  std::vector<HeldSession> guests(static_cast<size_t>(Options().Workers));
  for (size_t i = 0; i < guests.size(); ++i) {
    ASSERT_TRUE(HoldClick(guests[i], static_cast<int>(i) + 1));
  }
  EXPECT_EQ(user.Post("/", PostBackFields(page.body(), "")).result_int(), 200u);
  EXPECT_EQ(user.Get("/").result_int(), 200u);
}

TEST_F(Workers, TheRequestBeyondASessionsBoundIsRefusedAndTheRestAnswered) {
  Serve();
  HeldSession session;
  ASSERT_TRUE(FillQueue(session));
  FGate.Open();
  const auto click = session.Click->Read(3s);
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->result_int(), 200u);
  std::optional<size_t> refused;
  const std::vector<unsigned> statuses = Statuses(session);
  for (size_t i = 0; i < statuses.size(); ++i) {
    if (statuses[i] == 503u) {
      EXPECT_FALSE(refused.has_value()) << "a second refusal";
      refused = i;
    } else {
      EXPECT_EQ(statuses[i], 200u) << "page load " << i;
    }
  }
  ASSERT_TRUE(refused.has_value());
  // The refused connection stays open and the session usable.
  HttpClient& again = *session.Loads[*refused];
  ASSERT_TRUE(again.Send(PageRequest(FCookie)));
  const auto page = again.Read(3s);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->result_int(), 200u);
}

TEST_F(Workers, TheRefusalSaysWhy) {
  Serve();
  HeldSession session;
  ASSERT_TRUE(FillQueue(session));
  // The refusal is the one answer there is while the gate is closed.
  std::optional<WireResponse> refusal;
  for (auto& load : session.Loads) {
    if (!refusal) {
      refusal = load->Read(50ms);
    }
  }
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->result_int(), 503u);
  EXPECT_EQ(refusal->body(),
            "This session has too many requests waiting; try again once its page has answered.");
  EXPECT_EQ((*refusal)[beast_http::field::retry_after], "1");
  EXPECT_TRUE(refusal->keep_alive());
}

TEST_F(Workers, AStopAnswersTheRequestsWaitingInTheQueue) {
  TestServer& server = Serve();
  HeldSession session;
  ASSERT_TRUE(FillQueue(session));
  server.Server().Stop();
  FGate.Open();
  const auto click = session.Click->Read(3s);
  ASSERT_TRUE(click.has_value());
  EXPECT_EQ(click->result_int(), 200u);
  int answered = 0;
  for (const unsigned status : Statuses(session)) {
    answered += status == 200u ? 1 : 0;
  }
  EXPECT_EQ(answered, static_cast<int>(Options().SessionQueue) - 1) << "all but the refused one";
  server.Server().Wait();
  // Whether an answer still said keep-alive depends on when the stop reached its connection;
  // either way the connection closes after it.
  EXPECT_TRUE(session.Click->ClosedWithin(3s));
  for (auto& load : session.Loads) {
    EXPECT_TRUE(load->ClosedWithin(3s));
  }
}

TEST_F(Workers, AStopPastItsGraceClosesWhatStillWaits) {
  HttpServerOptions options = Options();
  options.StopGrace = 200ms;
  TestServer& server = Serve(options);
  HeldSession session;
  ASSERT_TRUE(FillQueue(session));
  server.Server().Stop();
  server.Server().Wait();  // returns after the grace, though the click is still held
  EXPECT_TRUE(session.Click->ClosedWithin(3s));
  for (auto& load : session.Loads) {
    EXPECT_TRUE(load->ClosedWithin(3s));
  }
}

}  // namespace
}  // namespace web::testing
