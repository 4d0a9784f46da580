// How sessions end and how many may live: idle timeout and lifetime on a clock the tests move,
// both through the periodic sweep and when an ended session's cookie comes back, shorter for
// guests (sessions nobody signed in to); guests bounded per client address and giving way to
// newcomers, the cap refusing only when signed-in sessions fill it; the cookie behind TLS; the
// old id after a new id or sign-out; and the host's session check, which ends a session before
// its request is applied.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using namespace std::chrono_literals;
using std::chrono::minutes;
using std::chrono::seconds;

class SessionLifecycle : public WebTest {
 protected:
  SessionLifecycle() {
    App.SetClock([this] { return Now; });
  }

  // As a host does at sign-in; the table follows at the end of the request.
  static void SignIn(web::testing::TTestSession& browser) {
    browser.GetSession().SetSignedIn(true);
    browser.Open();
  }

  // The session's forms are freed with it.
  bool* WatchMainForm() {
    Sample().Destroyed = &FormDestroyed;
    return &FormDestroyed;
  }

  std::chrono::steady_clock::time_point Now{};
  bool FormDestroyed = false;
};

struct TimeStep {
  seconds Advance;
  bool Use;  // the browser loads the page after the time has passed
};

struct ExpiryRow {
  const char* Name;
  bool SignedIn;
  std::vector<TimeStep> Steps;
  bool Ended;
};

class SessionExpiry : public SessionLifecycle, public ::testing::WithParamInterface<ExpiryRow> {};

// The default settings: 20 minutes idle (5 for a guest), 8 hours in all.
TEST_P(SessionExpiry, EndsIdleAndOldSessionsAndFreesTheirForms) {
  Browser.Open();
  if (GetParam().SignedIn) {
    SignIn(Browser);
  }
  const std::string id = Browser.GetSession().GetId();
  WatchMainForm();
  for (const TimeStep& step : GetParam().Steps) {
    Now += step.Advance;
    if (step.Use) {
      Browser.Open();
    }
  }
  EXPECT_EQ(App.ExpireSessions(), GetParam().Ended ? 1u : 0u);
  EXPECT_EQ(FormDestroyed, GetParam().Ended);
  EXPECT_EQ(App.FindSession(id) == nullptr, GetParam().Ended);
}

// Used every 15 minutes, then left alone for the last 15: never idle long enough to end.
std::vector<TimeStep> BusyFor(minutes total) {
  std::vector<TimeStep> steps(static_cast<size_t>(total / 15min), TimeStep{15min, true});
  steps.back().Use = false;
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionExpiry,
    ::testing::Values(ExpiryRow{"IdleJustShortOfTheTimeout", true, {{20min - 1s, false}}, false},
                      ExpiryRow{"IdleForTheTimeout", true, {{20min, false}}, true},
                      ExpiryRow{"EachUseStartsTheIdleTimeAgain",
                                true,
                                {{15min, true}, {15min, true}, {15min, false}},
                                false},
                      ExpiryRow{"IdleAfterUse", true, {{15min, true}, {20min, false}}, true},
                      ExpiryRow{"BusyJustShortOfTheLifetime", true, BusyFor(7h + 45min), false},
                      ExpiryRow{"BusyForTheLifetime", true, BusyFor(8h), true},
                      ExpiryRow{
                          "GuestIdleJustShortOfItsTimeout", false, {{5min - 1s, false}}, false},
                      ExpiryRow{"GuestIdleForItsTimeout", false, {{5min, false}}, true},
                      ExpiryRow{"GuestUsedEveryFourMinutes",
                                false,
                                {{4min, true}, {4min, true}, {4min, false}},
                                false}),
    RowName());

TEST_F(SessionLifecycle, TheCookieOfAnEndedSessionStartsANewOneWithoutASweep) {
  Browser.Open();
  const std::string id = Browser.GetSession().GetId();
  WatchMainForm();
  Now += 21min;
  const Response& response = Browser.Open();
  EXPECT_FALSE(response.Header("Set-Cookie").empty());
  EXPECT_NE(Browser.GetSession().GetId(), id);
  EXPECT_TRUE(FormDestroyed);
  EXPECT_EQ(App.GetSessionCount(), 1u);
}

TEST_F(SessionLifecycle, ASessionHandlingARequestIsNotSweptAway) {
  Browser.Open();
  Now += 1h;
  {
    std::lock_guard busy(Browser.GetSession().Lock());
    EXPECT_EQ(App.ExpireSessions(), 0u);
  }
  EXPECT_EQ(App.ExpireSessions(), 1u);
}

TEST_F(SessionLifecycle, SignedInSessionsFillingTheCapRefuseANewOneUntilAPlaceIsFree) {
  SessionSettings settings;
  settings.MaxSessions = 2;
  App.SetSessionSettings(settings);
  web::testing::TTestSession second(App);
  Browser.Open();
  SignIn(Browser);
  Now += 15min;
  second.Open();
  SignIn(second);
  Now += 1min;
  web::testing::TTestSession third(App);
  EXPECT_EQ(third.Send(MakeRequest("GET", "/")).Status, 503);
  EXPECT_EQ(third.LastResponse().Body, "The server has too many sessions; try again later.");
  EXPECT_EQ(third.LastResponse().Header("Retry-After"), "240")
      << "the browser's session ends 20 minutes after its last use, 16 minutes ago";
  EXPECT_TRUE(third.LastResponse().Header("Set-Cookie").empty());
  // The live sessions go on; the asynchronous route is refused alike.
  EXPECT_EQ(second.Open().Status, 200);
  EXPECT_EQ(third.Send(MakeRequest("POST", "/async")).Status, 503);
  EXPECT_EQ(App.GetSessionCount(), 2u);
  // An expired session makes room, found when the table is full.
  Now += 5min;  // the browser's session has been idle 21 minutes, the second one 5
  EXPECT_EQ(third.Open().Status, 200);
  EXPECT_EQ(App.GetSessionCount(), 2u);
  App.EndSession(second.GetSession().GetId());
  EXPECT_EQ(Browser.Open().Status, 200);
}

// A visitor of the guest tables: where it comes from, whether it signs in, and whether its
// session then handles a request for as long as the row runs.
struct Visit {
  const char* Client;
  bool SignsIn = false;
  bool StaysBusy = false;
};

struct GuestRow {
  const char* Name;
  size_t GuestsPerClient;
  size_t MaxSessions;
  std::vector<Visit> Visits;
  // Per visit, whether its session is live once all have come: '+' live, '-' ended or refused.
  std::string Live;
  int LastStatus;  // of the last visitor's first page
};

class GuestPlaces : public SessionLifecycle, public ::testing::WithParamInterface<GuestRow> {};

TEST_P(GuestPlaces, GoToTheNewcomerFromTheOldestGuest) {
  SessionSettings settings;
  settings.GuestsPerClient = GetParam().GuestsPerClient;
  settings.MaxSessions = GetParam().MaxSessions;
  App.SetSessionSettings(settings);
  std::vector<std::unique_ptr<web::testing::TTestSession>> browsers;
  std::vector<std::string> ids;
  std::vector<std::unique_lock<std::mutex>> busy;
  int lastStatus = 0;
  for (const Visit& visit : GetParam().Visits) {
    auto& browser = *browsers.emplace_back(std::make_unique<web::testing::TTestSession>(App));
    browser.SetClientAddress(visit.Client);
    lastStatus = browser.Send(MakeRequest("GET", "/")).Status;
    ids.push_back(browser.LastResponse().SessionId);
    if (lastStatus != 200) {
      continue;
    }
    if (visit.SignsIn) {
      SignIn(browser);
    }
    if (visit.StaysBusy) {
      busy.emplace_back(browser.GetSession().Lock());
    }
  }
  std::string live;
  for (const std::string& id : ids) {
    live += !id.empty() && App.FindSession(id) != nullptr ? '+' : '-';
  }
  EXPECT_EQ(live, GetParam().Live);
  EXPECT_EQ(lastStatus, GetParam().LastStatus);
}

const Visit kGuestA{"192.0.2.1"};
const Visit kGuestB{"192.0.2.2"};
const Visit kGuestC{"2001:db8::3"};
const Visit kSignedInA{"192.0.2.1", true};
const Visit kSignedInB{"192.0.2.2", true};
const Visit kBusyGuestA{"192.0.2.1", false, true};
const Visit kBusyGuestB{"192.0.2.2", false, true};

INSTANTIATE_TEST_SUITE_P(
    Table, GuestPlaces,
    ::testing::Values(GuestRow{"AnAddressKeepsItsNewestGuests",
                               3,
                               100,
                               {kGuestA, kGuestA, kGuestA, kGuestA},
                               "-+++",
                               200},
                      GuestRow{"OtherAddressesKeepTheirs",
                               3,
                               100,
                               {kGuestA, kGuestB, kGuestA, kGuestB, kGuestA, kGuestA},
                               "-+++++",
                               200},
                      GuestRow{"SignedInSessionsAreNotGuests",
                               3,
                               100,
                               {kSignedInA, kGuestA, kGuestA, kGuestA, kGuestA},
                               "+-+++",
                               200},
                      GuestRow{"ABusyGuestIsPassedOver",
                               3,
                               100,
                               {kBusyGuestA, kGuestA, kGuestA, kGuestA},
                               "+-++",
                               200},
                      GuestRow{"AFullTableEndsTheOldestGuestOfAnyAddress",
                               10,
                               3,
                               {kSignedInA, kGuestB, kGuestC, kGuestA},
                               "+-++",
                               200},
                      GuestRow{"SignedInSessionsFillingTheTableRefuseTheNewcomer",
                               10,
                               2,
                               {kSignedInA, kSignedInB, kGuestC},
                               "++-",
                               503},
                      GuestRow{"BusyGuestsFillingTheTableRefuseTheNewcomer",
                               10,
                               2,
                               {kBusyGuestA, kBusyGuestB, kGuestC},
                               "++-",
                               503}),
    RowName());

TEST_F(SessionLifecycle, AFloodOfNewSessionsFromOneAddressLeavesEveryoneElseTheirs) {
  web::testing::TTestSession early(App);
  early.SetClientAddress("198.51.100.9");
  early.Open();
  Request flood = MakeRequest("GET", "/");
  flood.ClientAddress = "192.0.2.1";
  // Many times the share of one address (the demo's tests send 20,000).
  for (int i = 0; i < 2'000; ++i) {
    ASSERT_EQ(App.Handle(flood).Status, 200) << "request " << i;
  }
  EXPECT_EQ(App.GetSessionCount(), App.GetSessionSettings().GuestsPerClient + 1);
  for (const char* client : {"192.0.2.1", "198.51.100.7"}) {
    web::testing::TTestSession browser(App);
    browser.SetClientAddress(client);
    EXPECT_EQ(browser.Open().Status, 200) << client;
    SignIn(browser);
    EXPECT_EQ(browser.Open().Status, 200) << client;
    EXPECT_TRUE(browser.GetSession().IsSignedIn()) << client;
  }
  EXPECT_EQ(early.Open().Status, 200) << "a guest of another address keeps its session";
  EXPECT_TRUE(early.LastResponse().Header("Set-Cookie").empty());
}

struct CookieRow {
  const char* Name;
  bool BehindTls;
  std::string CookieName;
  std::string Attributes;
};

class SessionCookies : public SessionLifecycle, public ::testing::WithParamInterface<CookieRow> {};

TEST_P(SessionCookies, CarryTheirAttributesFromStartToSignOut) {
  SessionSettings settings;
  settings.BehindTls = GetParam().BehindTls;
  App.SetSessionSettings(settings);
  EXPECT_EQ(App.GetCookieName(), GetParam().CookieName);
  const std::string started(Browser.Open().Header("Set-Cookie"));
  EXPECT_EQ(started,
            GetParam().CookieName + "=" + Browser.GetSession().GetId() + GetParam().Attributes);
  EXPECT_TRUE(Browser.Open().Header("Set-Cookie").empty()) << "the same session goes on";
  Browser.GetSession().RenewId();
  const std::string renewed(Browser.Open().Header("Set-Cookie"));
  EXPECT_EQ(renewed,
            GetParam().CookieName + "=" + Browser.GetSession().GetId() + GetParam().Attributes);
  Browser.GetSession().Terminate();
  EXPECT_EQ(Browser.Open().Header("Set-Cookie"),
            GetParam().CookieName + "=" + GetParam().Attributes + "; Max-Age=0");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionCookies,
    ::testing::Values(CookieRow{"Plain", false, "IWSESSION", "; Path=/; HttpOnly; SameSite=Strict"},
                      CookieRow{"BehindTls", true, "__Host-IWSESSION",
                                "; Path=/; HttpOnly; SameSite=Strict; Secure"}),
    RowName());

TEST_F(SessionLifecycle, BehindTlsAPlainCookieNameIsNotTheSession) {
  SessionSettings settings;
  settings.BehindTls = true;
  App.SetSessionSettings(settings);
  Browser.Open();
  Request request = MakeRequest("GET", "/");
  request.Cookies["IWSESSION"] = Browser.GetSession().GetId();
  const Response response = App.Handle(request);
  EXPECT_NE(response.SessionId, Browser.GetSession().GetId());
  EXPECT_EQ(App.GetSessionCount(), 2u);
}

struct EndRow {
  const char* Name;
  void (Session::*End)();
};

class OldIds : public SessionLifecycle, public ::testing::WithParamInterface<EndRow> {};

TEST_P(OldIds, NoLongerReachTheSessionAfterANewIdOrSignOut) {
  Browser.Open();
  Browser.Click("btOpen");  // a second form on the stack: state an intruder would want
  const std::string oldId = Browser.GetSession().GetId();
  (Browser.GetSession().*GetParam().End)();
  Browser.Open();
  Request request = MakeRequest("GET", "/");
  request.Cookies[App.GetCookieName()] = oldId;
  const Response response = App.Handle(request);
  EXPECT_EQ(response.Status, 200);
  EXPECT_FALSE(response.SessionId.empty());
  EXPECT_NE(response.SessionId, oldId);
  EXPECT_NE(response.Header("Set-Cookie").find(response.SessionId), std::string_view::npos);
  EXPECT_NE(response.Body.find("Sample &lt;page&gt;"), std::string::npos) << "a fresh main form";
  EXPECT_EQ(App.FindSession(response.SessionId)->GetFormCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OldIds,
                         ::testing::Values(EndRow{"NewIdAfterSignIn", &Session::RenewId},
                                           EndRow{"SignOut", &Session::Terminate}),
                         RowName());

}  // namespace
}  // namespace web::tests

namespace web::tests {
namespace {

// Session data that tells when it is freed.
class TWatchedData : public rtl::TComponent {
 public:
  explicit TWatchedData(bool* freed) : rtl::TComponent(nullptr), FFreed(freed) {}
  ~TWatchedData() override {
    if (FFreed != nullptr) {
      *FFreed = true;
    }
  }

 private:
  bool* FFreed;
};

class SessionCheck : public SessionLifecycle {
 protected:
  SessionCheck() {
    App.SetSessionData([this](Session&) {
      ++DataMade;
      return std::make_unique<TWatchedData>(DataMade == 1 ? &FirstDataFreed : nullptr);
    });
    App.SetSessionCheck([this](Session& session) {
      if (auto* form = dynamic_cast<TSampleForm*>(session.GetActiveForm())) {
        ClicksSeenByCheck = form->Clicks;
      }
      return std::exchange(Reason, {});
    });
  }

  int DataMade = 0;
  bool FirstDataFreed = false;
  int ClicksSeenByCheck = -1;
  std::string Reason;  // the next check's answer
};

TEST_F(SessionCheck, RunsBeforeTheRequestsEvent) {
  Browser.Open();
  Browser.Type("edName", "item");
  Browser.Click("btAdd");
  EXPECT_EQ(ClicksSeenByCheck, 0);
  EXPECT_EQ(Sample().Clicks, 1);
  EXPECT_EQ(DataMade, 1);
}

struct CheckRow {
  const char* Name;
  std::function<void(web::testing::TTestSession&)> Act;
};

class SessionCheckReason : public SessionCheck, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(SessionCheckReason, EndsTheSessionUnappliedAndShowsTheReasonOnTheMainForm) {
  Browser.Open();
  Browser.Type("edName", "typed before");
  const bool* formFreed = WatchMainForm();
  const std::string oldId = Browser.GetSession().GetId();
  Reason = "Your session has ended.";
  GetParam().Act(Browser);
  EXPECT_TRUE(*formFreed);
  EXPECT_TRUE(FirstDataFreed);
  EXPECT_EQ(DataMade, 2);
  EXPECT_EQ(Browser.ErrorMessage(), "Your session has ended.");
  EXPECT_EQ(Sample().Clicks + Sample().KeyUps, 0);
  EXPECT_EQ(Browser.FieldValue("edName"), "");
  EXPECT_NE(Browser.GetSession().GetId(), oldId);
  EXPECT_EQ(App.FindSession(oldId), nullptr);
  Browser.Open();
  EXPECT_EQ(Browser.ErrorMessage(), "") << "the reason is shown once";
}

// A request of each kind, on the sample form with a name typed.
const auto kEveryKindOfRequest = ::testing::Values(
    CheckRow{"PageLoad", [](web::testing::TTestSession& browser) { browser.Open(); }},
    CheckRow{"PostBack", [](web::testing::TTestSession& browser) { browser.Click("btAdd"); }},
    CheckRow{"AsynchronousEvent",
             [](web::testing::TTestSession& browser) { browser.Type("edName", "x"); }});

INSTANTIATE_TEST_SUITE_P(Table, SessionCheckReason, kEveryKindOfRequest, RowName());

class RestartWhenDone : public SessionCheck, public ::testing::WithParamInterface<CheckRow> {};

// Sign-out: the event is carried out, then the session begins afresh and answers with its main
// form and the notice, not with the page of the session that ended.
TEST_P(RestartWhenDone, AnswersWithAFreshMainFormShowingTheNotice) {
  Browser.Open();
  Browser.Type("edName", "typed before");
  const bool* formFreed = WatchMainForm();
  const std::string oldId = Browser.GetSession().GetId();
  const std::string oldToken = Browser.GetSession().GetToken();
  Browser.GetSession().RestartWhenDone("You have signed out.");
  GetParam().Act(Browser);
  EXPECT_TRUE(*formFreed);
  EXPECT_TRUE(FirstDataFreed);
  EXPECT_EQ(DataMade, 2);
  EXPECT_EQ(Browser.ErrorMessage(), "You have signed out.");
  EXPECT_EQ(Sample().Clicks + Sample().KeyUps, 0) << "a fresh main form";
  EXPECT_EQ(Browser.FieldValue("edName"), "");
  EXPECT_NE(Browser.GetSession().GetId(), oldId);
  EXPECT_NE(Browser.GetSession().GetToken(), oldToken);
  EXPECT_EQ(App.FindSession(oldId), nullptr);
  Browser.Open();
  EXPECT_EQ(Browser.ErrorMessage(), "") << "the notice is shown once";
}

INSTANTIATE_TEST_SUITE_P(Table, RestartWhenDone, kEveryKindOfRequest, RowName());

TEST_F(SessionCheck, ThatRaisesAppliesNothingAndKeepsTheSession) {
  Browser.Open();
  Browser.Type("edName", "item");
  const std::string id = Browser.GetSession().GetId();
  App.SetSessionCheck([](Session&) -> std::string { throw rtl::Exception("The store is busy"); });
  Browser.Click("btAdd");
  EXPECT_EQ(Browser.LastResponse().Status, 500);
  EXPECT_NE(Browser.LastResponse().Body.find("The store is busy"), std::string::npos);
  EXPECT_EQ(Browser.GetSession().GetId(), id);
  EXPECT_EQ(Sample().Clicks, 0);
  EXPECT_FALSE(FirstDataFreed);
}

}  // namespace
}  // namespace web::tests
