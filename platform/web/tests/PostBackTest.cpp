// Post-backs: values applied and events dispatched; every forged or stale post-back refused with
// no effect; state that lives in the browser (tab page, tree expansion and scroll) carried back;
// handler errors shown; asynchronous key-up answered with the changed controls only.
#include <functional>

#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

// The harness's field forging, under short names.
constexpr auto SetField = &web::testing::TTestSession::SetField;
constexpr auto RemoveField = &web::testing::TTestSession::RemoveField;
constexpr auto FieldOf = &web::testing::TTestSession::FieldOf;

using PostBacks = WebTest;

TEST_F(PostBacks, TreeClickSelectsAndAConfirmedButtonRemovesTheItemWithItsChildren) {
  Browser.Open();
  EXPECT_FALSE(Browser.IsEnabled("btRemove"));
  Browser.ClickTreeItem("tvItems", 0);
  EXPECT_EQ(Sample().LastEvent, "tvItems");
  EXPECT_EQ(Sample().LastItemIndex, 0);
  EXPECT_TRUE(Browser.IsEnabled("btRemove"));
  EXPECT_NE(Browser.Page().ElementHtml("tvItems").find("aria-selected=\"true\""),
            std::string::npos);

  Browser.AnswerConfirmations(false);
  const int clicks = Sample().Clicks;
  Browser.Click("btRemove");
  EXPECT_EQ(Browser.Confirmations().back(), "Remove the selected item?");
  EXPECT_EQ(Sample().Clicks, clicks);
  EXPECT_EQ(Sample().tvItems->GetItemCount(), 5);

  Browser.AnswerConfirmations(true);
  Browser.Click("btRemove");
  ASSERT_EQ(Sample().tvItems->GetItemCount(), 2);
  EXPECT_EQ(Sample().tvItems->GetItem(0)->GetCaption(), "Beta");
  EXPECT_EQ(Sample().tvItems->GetSelectedItem(), nullptr);
}

TEST_F(PostBacks, AClickOnADeletedItemIsRefusedEvenAfterItsIndexIsTakenAgain) {
  Browser.Open();
  const TFormFields old = [&] {
    TFormFields fields = Browser.PageFields();
    SetField(fields, "IW_Event", "tvItems");
    SetField(fields, "IW_Item", std::to_string(Sample().tvItems->GetItem(0)->GetId()));
    return fields;
  }();
  Browser.ClickTreeItem("tvItems", 0);
  Browser.Click("btRemove");
  Browser.Type("edName", "Alpha");
  Browser.Click("btAdd");
  ASSERT_EQ(Sample().tvItems->GetItemCount(), 3);
  Sample().LastEvent.clear();

  TFormFields replay = Browser.PageFields();
  SetField(replay, "IW_Event", "tvItems");
  SetField(replay, "IW_Item", FieldOf(old, "IW_Item"));
  Browser.Post(replay);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::UnknownItem);
  EXPECT_TRUE(Sample().LastEvent.empty());
}

struct RefusalRow {
  const char* Name;
  std::function<void(TFormFields&)> Forge;
  Refusal Expected;
};

class RefusedPostBacks : public WebTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(RefusedPostBacks, ChangeNothingAndRenderTheCurrentPageAgain) {
  Browser.Open();
  const int seq = std::stoi(Browser.FieldValue("IW_Seq"));
  // Accepted, this post-back would set the edit and run a handler that shows an error.
  TFormFields fields = Browser.PageFields();
  SetField(fields, "IW_Event", "btFail");
  SetField(fields, "edName", "typed");
  GetParam().Forge(fields);
  Browser.Post(fields);

  EXPECT_EQ(Browser.LastRefusal(), GetParam().Expected) << RefusalName(Browser.LastRefusal());
  EXPECT_EQ(Browser.LastResponse().Status, 200);
  EXPECT_GT(std::stoi(Browser.FieldValue("IW_Seq")), seq);
  const bool accepted = GetParam().Expected == Refusal::None;
  EXPECT_EQ(Sample().Clicks, accepted ? 1 : 0);
  EXPECT_EQ(Sample().edName->GetText(), accepted ? "typed" : "");
  EXPECT_EQ(Browser.ErrorMessage().empty(), !accepted);
  EXPECT_EQ(Sample().rgKind->GetItemIndex(), -1);
  EXPECT_EQ(Sample().tabMain->GetActivePage(), 0);
}

const RefusalRow kRefusals[] = {
    {"Accepted", [](TFormFields&) {}, Refusal::None},
    {"WrongToken", [](TFormFields& f) { SetField(f, "IW_Token", std::string(64, '0')); },
     Refusal::WrongToken},
    {"MissingToken", [](TFormFields& f) { RemoveField(f, "IW_Token"); }, Refusal::Malformed},
    {"OtherFormInstance", [](TFormFields& f) { SetField(f, "IW_FormId", "999"); },
     Refusal::NotActiveForm},
    {"StaleSequence",
     [](TFormFields& f) {
       for (auto& [name, value] : f) {
         value = name == "IW_Seq" ? std::to_string(std::stoi(value) - 1) : value;
       }
     },
     Refusal::StaleRender},
    {"DisabledButton", [](TFormFields& f) { SetField(f, "IW_Event", "btAdd"); },
     Refusal::ControlNotActionable},
    {"ButtonOnHiddenTabPage", [](TFormFields& f) { SetField(f, "IW_Event", "btHidden"); },
     Refusal::ControlNotActionable},
    {"ButtonInHiddenRegion", [](TFormFields& f) { SetField(f, "IW_Event", "btInHiddenRegion"); },
     Refusal::ControlNotActionable},
    {"LabelHasNoEvent", [](TFormFields& f) { SetField(f, "IW_Event", "lbTitle"); },
     Refusal::ControlNotActionable},
    {"KeyUpSentAsPostBack", [](TFormFields& f) { SetField(f, "IW_Event", "edName"); },
     Refusal::ControlNotActionable},
    {"UnknownControl", [](TFormFields& f) { SetField(f, "IW_Event", "btNothing"); },
     Refusal::UnknownControl},
    {"NameInOtherCase", [](TFormFields& f) { SetField(f, "IW_Event", "BTFAIL"); },
     Refusal::UnknownControl},
    {"UnknownTreeItem",
     [](TFormFields& f) {
       SetField(f, "IW_Event", "tvItems");
       SetField(f, "IW_Item", "999");
     },
     Refusal::UnknownItem},
    {"TreeItemNotANumber",
     [](TFormFields& f) {
       SetField(f, "IW_Event", "tvItems");
       SetField(f, "IW_Item", "1x");
     },
     Refusal::UnknownItem},
    {"ItemForAButton", [](TFormFields& f) { SetField(f, "IW_Item", "1"); }, Refusal::UnknownItem},
    {"ItemWithoutEvent",
     [](TFormFields& f) {
       SetField(f, "IW_Event", "");
       SetField(f, "IW_Item", "1");
     },
     Refusal::Malformed},
    {"TwoEvents", [](TFormFields& f) { f.emplace_back("IW_Event", "btOpen"); }, Refusal::Malformed},
    {"DuplicateValue", [](TFormFields& f) { f.emplace_back("edName", "again"); },
     Refusal::Malformed},
    {"ValueForReadOnlyEdit", [](TFormFields& f) { SetField(f, "edReadOnly", "x"); },
     Refusal::ValueNotEditable},
    {"ValueForEditShownAsLabel", [](TFormFields& f) { SetField(f, "edStatic", "x"); },
     Refusal::ValueNotEditable},
    {"ValueForLabel", [](TFormFields& f) { SetField(f, "lbTitle", "x"); },
     Refusal::ValueNotEditable},
    {"ValueForButton", [](TFormFields& f) { SetField(f, "btOpen", "x"); },
     Refusal::ValueNotEditable},
    {"ValueForUnknownControl", [](TFormFields& f) { SetField(f, "nothing", "x"); },
     Refusal::UnknownControl},
    {"RadioIndexOutOfRange", [](TFormFields& f) { SetField(f, "rgKind", "7"); },
     Refusal::InvalidValue},
    {"HiddenTabPage", [](TFormFields& f) { SetField(f, "tabMain", "2"); }, Refusal::InvalidValue},
    {"GarbledTreeState", [](TFormFields& f) { SetField(f, "tvItems", "open all"); },
     Refusal::InvalidValue},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedPostBacks, ::testing::ValuesIn(kRefusals), RowName());

TEST_F(PostBacks, AReplayOfAnEarlierPageIsStale) {
  Browser.Open();
  TFormFields first = Browser.PageFields();
  SetField(first, "IW_Event", "btFail");
  Browser.Open();  // a second tab, or the page loaded again
  Browser.Post(first);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::StaleRender);
  EXPECT_EQ(Sample().Clicks, 0);
}

TEST_F(PostBacks, AClickOnAnItemAddedAfterTheRenderIsRefused) {
  Browser.Open();
  TIWTreeViewItem* late = Sample().tvItems->AddItem(nullptr, "late");
  TFormFields fields = Browser.PageFields();
  SetField(fields, "IW_Event", "tvItems");
  SetField(fields, "IW_Item", std::to_string(late->GetId()));
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::UnknownItem);
  EXPECT_TRUE(Sample().LastEvent.empty());
}

TEST_F(PostBacks, ControlsInADisabledContainerRenderDisabledAndTheirEventsAreRefused) {
  Browser.Open();
  Sample().tabMain->SetEnabled(false);
  Sample().edName->SetText("kept");
  Browser.Open();
  EXPECT_FALSE(Browser.IsEnabled("edName"));
  EXPECT_EQ(Browser.Page().FindById("tvItems")->Has("data-click"), false);
  TFormFields fields = Browser.PageFields();
  SetField(fields, "IW_Event", "tvItems");
  SetField(fields, "IW_Item", std::to_string(Sample().tvItems->GetItem(0)->GetId()));
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::ControlNotActionable);
  fields = Browser.PageFields();
  SetField(fields, "edName", "changed");
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::ValueNotEditable);
  EXPECT_EQ(Sample().edName->GetText(), "kept");
}

TEST_F(PostBacks, ABodyThatIsNoFormPostIsRefused) {
  Browser.Open();
  // From the script, the whole page comes back; without it, the redirect to the page.
  for (const auto& [path, status] : {std::pair{"/event", 200}, std::pair{"/", 303}}) {
    Request request = MakeRequest("POST", path);
    request.Body = "IW_Event=%zz";
    const Response& answer = Browser.Send(request);
    EXPECT_EQ(answer.Refused, Refusal::Malformed) << path;
    EXPECT_EQ(answer.Status, status) << path;
  }
}

TEST_F(PostBacks, AHandlerErrorIsShownEscapedAndTheSessionStaysUsable) {
  Browser.Open();
  Browser.Click("btFail");
  EXPECT_EQ(Browser.ErrorMessage(), "Cannot <fail> now");
  EXPECT_NE(Browser.Html().find("Cannot &lt;fail&gt; now"), std::string::npos);
  Browser.Click("btOpen");
  EXPECT_TRUE(Browser.ErrorMessage().empty());
  EXPECT_EQ(Browser.ActiveForm().ClassName(), "TSecondForm");
}

TEST_F(PostBacks, TheActiveTabPageTravelsWithThePostBack) {
  Browser.Open();
  EXPECT_FALSE(Browser.IsShown("IWTabControl1Page1"));
  Browser.SelectTab("tabMain", 1);
  Browser.Click("btFail");
  EXPECT_EQ(Sample().tabMain->GetActivePage(), 1);
  EXPECT_TRUE(Browser.IsShown("IWTabControl1Page1"));
  EXPECT_FALSE(Browser.IsShown("IWTabControl1Page0"));
  EXPECT_EQ(Browser.Page().FindById("tabMain-t1")->Get("aria-selected"), "true");
  EXPECT_EQ(Browser.Page().FindById("tabMain-t2"), nullptr);  // the hidden page has no tab
}

TEST_F(PostBacks, TreeExpansionAndScrollPositionSurvivePostBacks) {
  Browser.Open();
  Browser.ToggleTreeItem("tvItems", 3);
  const std::string open = "o=" + std::to_string(Sample().tvItems->GetItem(3)->GetId());
  EXPECT_EQ(Browser.FieldValue("tvItems"), open + ";s=0");
  Browser.ScrollTree("tvItems", 40);
  Browser.Click("btFail");
  ASSERT_EQ(Browser.LastRefusal(), Refusal::None);
  EXPECT_TRUE(Sample().tvItems->GetItem(3)->GetExpanded());
  EXPECT_FALSE(Sample().tvItems->GetItem(0)->GetExpanded());
  EXPECT_EQ(Sample().tvItems->GetScrollTop(), 40);
  Browser.Open();  // a page loaded afresh shows the tree as the browser left it
  EXPECT_EQ(Browser.FieldValue("tvItems"), open + ";s=40");
  const std::string tree = Browser.Page().ElementHtml("tvItems");
  EXPECT_NE(tree.find("data-scroll=\"40\""), std::string::npos);
  // Beta shows open, with its child and the open picture; Alpha's children stay unsent.
  EXPECT_NE(tree.find("data-i=\"4\" aria-level=\"1\" aria-setsize=\"2\" aria-posinset=\"2\" "
                      "aria-expanded=\"true\"><span class=\"iw-tg\" aria-hidden=\"true\"></span>"),
            std::string::npos)
      << tree;
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", 4));
  EXPECT_FALSE(Browser.HoldsTreeItem("tvItems", 1));
}

TEST_F(PostBacks, ChoosingARadioItemPostsBackWithTheChoice) {
  Browser.Open();
  Browser.Choose("rgKind", 1);
  EXPECT_EQ(Sample().LastEvent, "rgKind");
  EXPECT_EQ(Sample().rgKind->GetItemIndex(), 1);
  EXPECT_EQ(Browser.FieldValue("rgKind"), "1");
}

TEST_F(PostBacks, KeyUpAnswersWithTheChangedControlsWithoutRendering) {
  Browser.Open();
  const std::string seq = Browser.FieldValue("IW_Seq");
  Browser.Type("edName", "abc");
  EXPECT_EQ(Sample().KeyUps, 1);
  EXPECT_EQ(Sample().Renders, 1);
  EXPECT_NE(Sample().LastParams.find("edName=abc\n"), std::string::npos);
  EXPECT_NE(Browser.LastResponse().Body.find("\"parts\":[{\"id\":\"btAdd\",\"html\":"),
            std::string::npos)
      << Browser.LastResponse().Body;
  EXPECT_EQ(Browser.LastResponse().Body.find("\"seq\""), std::string::npos);
  EXPECT_EQ(Browser.LastResponse().Body.find("\"id\":\"edName\""), std::string::npos);
  EXPECT_TRUE(Browser.IsEnabled("btAdd"));
  EXPECT_EQ(Browser.FieldValue("IW_Seq"), seq);

  Browser.Click("btAdd");  // enabled by the asynchronous answer, so accepted
  EXPECT_EQ(Browser.LastRefusal(), Refusal::None);
  EXPECT_EQ(Sample().tvItems->GetItem(5)->GetCaption(), "abc");

  Browser.Type("edName", "");
  EXPECT_FALSE(Browser.IsEnabled("btAdd"));
}

TEST_F(PostBacks, AnAsynchronousHandlerErrorIsShownOnThePage) {
  Browser.Open();
  Browser.Type("edName", "fail");
  EXPECT_EQ(Browser.ErrorMessage(), "Typed <fail>");
  Browser.Type("edName", "ok");
  EXPECT_TRUE(Browser.ErrorMessage().empty());
}

struct AsyncRefusalRow {
  const char* Name;
  std::function<void(TFormFields&)> Forge;
  Refusal Expected;
};

class RefusedAsyncEvents : public WebTest, public ::testing::WithParamInterface<AsyncRefusalRow> {};

TEST_P(RefusedAsyncEvents, AnswerConflictWithoutRunningTheHandler) {
  Browser.Open();
  TFormFields fields = Browser.PageFields();
  SetField(fields, "IW_Event", "edName");
  SetField(fields, "edName", "typed");
  GetParam().Forge(fields);
  const Response& response = Browser.Post(fields, true);
  EXPECT_EQ(response.Refused, GetParam().Expected);
  EXPECT_EQ(response.Status, 409);
  EXPECT_EQ(Sample().KeyUps, 0);
  EXPECT_EQ(Sample().edName->GetText(), "");
}

const AsyncRefusalRow kAsyncRefusals[] = {
    {"WrongToken", [](TFormFields& f) { SetField(f, "IW_Token", "x"); }, Refusal::WrongToken},
    {"ButtonSentAsync", [](TFormFields& f) { SetField(f, "IW_Event", "btFail"); },
     Refusal::ControlNotActionable},
    {"NoEvent", [](TFormFields& f) { SetField(f, "IW_Event", ""); }, Refusal::Malformed},
    {"ValueForReadOnlyEdit", [](TFormFields& f) { SetField(f, "edReadOnly", "x"); },
     Refusal::ValueNotEditable},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedAsyncEvents, ::testing::ValuesIn(kAsyncRefusals), RowName());

}  // namespace
}  // namespace web::tests
