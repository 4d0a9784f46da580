// Forms that behave like forms: Enter in a text box presses the form's default button (or
// nothing), and a newly loaded page puts the focus on its first editable control that shows.
#include <functional>

#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

struct EnterRow {
  const char* Name;
  std::function<void(TSampleForm&)> Arrange;
  bool Accept;        // the answer to a confirmation
  std::string Event;  // what ran; empty for nothing
  bool Asked;         // whether a confirmation was asked
};

class EnterKey : public WebTest, public ::testing::WithParamInterface<EnterRow> {};

TEST_P(EnterKey, PressesTheFirstShownAndEnabledDefaultButtonAfterItsConfirmation) {
  Browser.Open();
  TSampleForm& form = Sample();
  form.tvItems->SetSelectedItem(form.tvItems->GetItem(0));  // so that Remove is enabled
  GetParam().Arrange(form);
  Browser.Open();
  const int renders = form.Renders;
  Browser.AnswerConfirmations(GetParam().Accept);
  Browser.Type("edName", "typed");
  Browser.PressEnter("edName");

  EXPECT_EQ(form.LastEvent, GetParam().Event);
  EXPECT_EQ(!Browser.Confirmations().empty(), GetParam().Asked);
  // Nothing pressed, nothing sent: the page was not rendered again.
  EXPECT_EQ(form.Renders > renders, !GetParam().Event.empty());
  if (!GetParam().Event.empty()) {
    EXPECT_EQ(form.edName->GetText(), "typed");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnterKey,
    ::testing::Values(
        EnterRow{"NoDefaultButton", [](TSampleForm&) {}, true, "", false},
        EnterRow{"DefaultButton", [](TSampleForm& f) { f.btRemove->SetDefault(true); }, true,
                 "btRemove", true},
        EnterRow{"DefaultButtonDeclined", [](TSampleForm& f) { f.btRemove->SetDefault(true); },
                 false, "", true},
        EnterRow{"DisabledDefaultGivesWayToTheNextOne",
                 [](TSampleForm& f) {
                   f.btAdd->SetDefault(true);     // disabled
                   f.btHidden->SetDefault(true);  // on a tab page that is not visible
                   f.btRemove->SetDefault(true);
                 },
                 true, "btRemove", true},
        EnterRow{"DefaultInAHiddenRegion",
                 [](TSampleForm& f) { f.btInHiddenRegion->SetDefault(true); }, true, "", false}),
    RowName());

// The form's controls that a loaded page focuses, as name=value of their inputs.
std::vector<std::string> Autofocused(const web::testing::TPageModel& page) {
  std::vector<std::string> focused;
  for (const auto& tag : page.Tags()) {
    if (tag.Has("autofocus")) {
      focused.push_back(tag.Get("name") + "=" + tag.Get("value"));
    }
  }
  return focused;
}

struct FocusRow {
  const char* Name;
  std::function<void(TSampleForm&)> Arrange;
  std::vector<std::string> Focused;
};

class Focus : public WebTest, public ::testing::WithParamInterface<FocusRow> {};

TEST_P(Focus, GoesToTheFirstEditableControlThatTheNewPageShows) {
  Browser.Open();
  GetParam().Arrange(Sample());
  Browser.Open();
  EXPECT_EQ(Autofocused(Browser.Page()), GetParam().Focused);
}

INSTANTIATE_TEST_SUITE_P(Table, Focus,
                         ::testing::Values(
                             // The edits of the first page are read-only or static; the edit on the
                             // second tab page does not show until the user switches there.
                             FocusRow{"NoEditableControlShows", [](TSampleForm&) {}, {}},
                             FocusRow{"EditOnTheShownTabPage",
                                      [](TSampleForm& f) { f.tabMain->SetActivePage(1); },
                                      {"edName="}},
                             FocusRow{"ChosenRadioItemWhenTheEditIsDisabled",
                                      [](TSampleForm& f) {
                                        f.tabMain->SetActivePage(1);
                                        f.edName->SetEnabled(false);
                                        f.rgKind->SetItemIndex(1);
                                      },
                                      {"rgKind=1"}}),
                         RowName());

TEST_F(WebTest, ThePageIsLaidOutAtTheDevicesWidth) {
  Browser.Open();
  const auto& tags = Browser.Page().Tags();
  const bool viewport = std::any_of(tags.begin(), tags.end(), [](const auto& tag) {
    return tag.Name == "meta" && tag.Get("name") == "viewport" &&
           tag.Get("content") == "width=device-width, initial-scale=1";
  });
  EXPECT_TRUE(viewport);
}

}  // namespace
}  // namespace web::tests
