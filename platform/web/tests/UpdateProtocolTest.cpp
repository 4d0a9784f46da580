// The update protocol: with the script, an event is answered with what changed, and the page it
// makes is the page a full render of the new state would be; a form switch or a refusal comes
// whole; every answer carries a new sequence and a newly masked token. Without the script, a
// post is answered with a redirect to the page, which shows the handler's error.
#include <functional>

#include "platform/web/Random.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using web::testing::TTestSession;

// The ids of the parts an answer puts in place, and the rows, as "tree:item".
std::vector<std::string> Members(const std::string& answer, const std::string& key) {
  std::vector<std::string> found;
  for (size_t at = answer.find(key); at != std::string::npos; at = answer.find(key, at + 1)) {
    const size_t begin = at + key.size();
    found.push_back(answer.substr(begin, answer.find_first_of("\",", begin) - begin));
  }
  return found;
}

bool IsPatch(const Response& answer) {
  return answer.Header("Content-Type") == "application/json";
}

struct EventRow {
  const char* Name;
  std::function<void(TTestSession&)> Act;
  bool Patched;  // answered with what changed; else with the whole page
};

class UpdateProtocol : public WebTest, public ::testing::WithParamInterface<EventRow> {};

TEST_P(UpdateProtocol, TheAnsweredPageIsTheFullRenderOfTheNewState) {
  Browser.Open();
  GetParam().Act(Browser);
  EXPECT_EQ(IsPatch(Browser.LastResponse()), GetParam().Patched) << Browser.LastResponse().Body;
  EXPECT_EQ(TTestSession::Comparable(Browser.Page().CurrentHtml()),
            TTestSession::Comparable(Browser.RenderedAfresh()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateProtocol,
    ::testing::Values(EventRow{"TreeClick", [](TTestSession& b) { b.ClickTreeItem("tvItems", 0); },
                               true},
                      EventRow{"TwoTreeClicks",
                               [](TTestSession& b) {
                                 b.ClickTreeItem("tvItems", 0);
                                 b.ClickTreeItem("tvItems", 3);
                               },
                               true},
                      EventRow{"ExpandThenClickAChild",
                               [](TTestSession& b) {
                                 b.ToggleTreeItem("tvItems", 0);
                                 b.ClickTreeItem("tvItems", 2);
                               },
                               true},
                      EventRow{"RemoveWithItsChildren",
                               [](TTestSession& b) {
                                 b.ClickTreeItem("tvItems", 0);
                                 b.Click("btRemove");
                               },
                               true},
                      EventRow{"AddAfterTheKeyUpEnabledIt",
                               [](TTestSession& b) {
                                 b.SelectTab("tabMain", 1);
                                 b.Type("edName", "new <one>");
                                 b.Click("btAdd");
                               },
                               true},
                      EventRow{"TabSwitchedThenAHandlerError",
                               [](TTestSession& b) {
                                 b.SelectTab("tabMain", 1);
                                 b.Click("btFail");
                               },
                               true},
                      EventRow{"RadioChoice",
                               [](TTestSession& b) {
                                 b.SelectTab("tabMain", 1);
                                 b.Choose("rgKind", 1);
                               },
                               true},
                      EventRow{"FormSwitch", [](TTestSession& b) { b.Click("btOpen"); }, false},
                      EventRow{"BackFromTheSecondForm",
                               [](TTestSession& b) {
                                 b.Click("btOpen");
                                 b.Click("btDone");
                               },
                               false}),
    RowName());

TEST_F(WebTest, ATreeClickIsAnsweredWithTheRowsAndControlsItChangedOnly) {
  Browser.Open();
  Browser.ClickTreeItem("tvItems", 0);  // Alpha: selected, and Remove enabled
  const std::string first = Browser.LastResponse().Body;
  EXPECT_EQ(Members(first, "{\"id\":\""), (std::vector<std::string>{"btRemove"})) << first;
  EXPECT_EQ(Members(first, "{\"tree\":\"tvItems\",\"id\":"), (std::vector<std::string>{"1"}));
  Browser.ClickTreeItem("tvItems", 3);  // Beta now: two rows change, Remove stays enabled
  const std::string second = Browser.LastResponse().Body;
  EXPECT_TRUE(Members(second, "{\"id\":\"").empty()) << second;
  EXPECT_EQ(Members(second, "{\"tree\":\"tvItems\",\"id\":"), (std::vector<std::string>{"1", "4"}));
  EXPECT_LT(second.size(), 1500u);
}

// A value the user changed in the browser before an event: the control showing it.
struct ChangedValueRow {
  const char* Name;
  std::function<void(TTestSession&)> Change;
  const char* Control;
};

class ValuesTheUserChanged : public WebTest,
                             public ::testing::WithParamInterface<ChangedValueRow> {};

TEST_P(ValuesTheUserChanged, AreNotSentBackByTheNextEvent) {
  Browser.Open();
  Browser.ClickTreeItem("tvItems", 0);  // an event answered before: the page is known as it is
  GetParam().Change(Browser);
  Browser.Click("btFail");
  const std::string answer = Browser.LastResponse().Body;
  const std::vector<std::string> parts = Members(answer, "{\"id\":\"");
  EXPECT_EQ(std::count(parts.begin(), parts.end(), GetParam().Control), 0) << answer;
  EXPECT_EQ(Browser.ErrorMessage(), "Cannot <fail> now");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValuesTheUserChanged,
    ::testing::Values(ChangedValueRow{"TabSwitched",
                                      [](TTestSession& b) { b.SelectTab("tabMain", 1); },
                                      "tabMain"},
                      ChangedValueRow{"TextTyped",
                                      [](TTestSession& b) {
                                        b.SelectTab("tabMain", 1);
                                        b.Type("edName", "typed");
                                      },
                                      "edName"},
                      ChangedValueRow{"TreeScrolled",
                                      [](TTestSession& b) { b.ScrollTree("tvItems", 36); },
                                      "tvItems"}),
    RowName());

TEST_F(WebTest, EachAnswerCarriesTheNextSequenceAndANewMaskOfTheToken) {
  Browser.Open();
  std::vector<std::string> tokens{Browser.FieldValue("IW_Token")};
  int sequence = std::stoi(Browser.FieldValue("IW_Seq"));
  for (const int item : {0, 3, 0}) {
    Browser.ClickTreeItem("tvItems", item);
    ASSERT_TRUE(IsPatch(Browser.LastResponse()));
    EXPECT_EQ(std::stoi(Browser.FieldValue("IW_Seq")), ++sequence);
    tokens.push_back(Browser.FieldValue("IW_Token"));
    EXPECT_TRUE(IsMaskOf(tokens.back(), Browser.GetSession().GetToken()));
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), tokens.back()), 1);
  }
}

TEST_F(WebTest, ARefusedEventGetsTheWholePageAndChangesNothing) {
  Browser.Open();
  TFormFields stale = Browser.PageFields();
  Browser.ClickTreeItem("tvItems", 0);
  web::testing::TTestSession::SetField(stale, "IW_Event", "btFail");
  Browser.Post(stale);  // the render it answers is gone
  EXPECT_EQ(Browser.LastRefusal(), Refusal::StaleRender);
  EXPECT_FALSE(IsPatch(Browser.LastResponse()));
  EXPECT_EQ(Sample().Clicks, 1);
  EXPECT_TRUE(Browser.ErrorMessage().empty());
}

TEST_F(WebTest, WithoutTheScriptAPostIsRedirectedToThePageWhichShowsTheHandlersError) {
  Browser.Open();
  TFormFields fields = Browser.PageFields();
  fields.emplace_back("IW_Event", "btFail");
  const Response answer = Browser.PostWithoutScript(fields);
  EXPECT_EQ(answer.Status, 303);
  EXPECT_TRUE(answer.Body.empty());
  EXPECT_EQ(Sample().Clicks, 1);
  EXPECT_EQ(Browser.ErrorMessage(), "Cannot <fail> now");
  // Reload is a GET: nothing runs again, and the message was shown once.
  Browser.Open();
  EXPECT_EQ(Sample().Clicks, 1);
  EXPECT_TRUE(Browser.ErrorMessage().empty());
  // Back would bring an old page; its post is refused and changes nothing.
  Browser.PostWithoutScript(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::StaleRender);
  EXPECT_EQ(Sample().Clicks, 1);
}

TEST_F(WebTest, WithoutTheScriptATreeClickAndAFormSwitchComeByTheRedirect) {
  Browser.Open();
  TFormFields fields = Browser.PageFields();
  TTestSession::SetField(fields, "IW_Event", "tvItems");
  TTestSession::SetField(fields, "IW_Item", std::to_string(Sample().tvItems->GetItem(0)->GetId()));
  Browser.PostWithoutScript(fields);
  EXPECT_EQ(Sample().LastItemIndex, 0);
  EXPECT_TRUE(Browser.IsEnabled("btRemove"));
  fields = Browser.PageFields();
  fields.emplace_back("IW_Event", "btOpen");
  Browser.PostWithoutScript(fields);
  EXPECT_EQ(Browser.ActiveForm().ClassName(), "TSecondForm");
  EXPECT_TRUE(Browser.IsShown("btDone"));
}

}  // namespace
}  // namespace web::tests
