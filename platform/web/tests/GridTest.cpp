// The grid: its table escaped whole, the rows a row limit shows and the More button that shows
// more, refused when the page showed no such button, and the checks of rows a host adds.
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Grid.h"
#include "platform/web/WebError.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {

// A host of a grid: at each render it gives the grid the rows it shows and one more, as a host
// reading from a store does, so that the grid knows whether More is needed.
class TGridForm : public TIWAppForm {
  RTL_CLASS(TGridForm)

 public:
  using TIWAppForm::TIWAppForm;

  TIWGrid* gdLog = nullptr;
  std::vector<std::vector<std::string>> Source;

  void GridFormRender(rtl::TObject*) {
    gdLog->ClearRows();
    const int shown = gdLog->GetShownRows();
    for (size_t i = 0; i < Source.size() && (shown == 0 || i <= static_cast<size_t>(shown)); ++i) {
      gdLog->AddRow(Source[i]);
    }
  }
};

const rtl::TClassInfo& TGridForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TGridForm, TIWAppForm>("TGridForm")
                                          .Field("gdLog", &TGridForm::gdLog)
                                          .Method("GridFormRender", &TGridForm::GridFormRender);
  return info;
}

namespace {

constexpr auto SetField = &web::testing::TTestSession::SetField;

class Grids : public WebTest {
 protected:
  Grids() { App.SetMainFormClass<TGridForm>(); }

  TGridForm& Form() const { return Browser.ActiveFormAs<TGridForm>(); }

  // Opens the page on `rows` rows ("r0", "r1", ...) under the given row limit.
  void Show(int rows, int limit) {
    Browser.Open();
    Form().gdLog->SetRowLimit(limit);
    for (int i = 0; i < rows; ++i) {
      Form().Source.push_back({"t" + std::to_string(i), "r" + std::to_string(i)});
    }
    Browser.Open();
  }

  // The second cells of the rows the page shows, joined by blanks.
  std::string ShownRows() const {
    const std::string html = Browser.Page().ElementHtml("gdLog");
    std::string out;
    for (size_t at = html.find("<td>r"); at != std::string::npos; at = html.find("<td>r", at + 1)) {
      const size_t begin = at + 4;
      out += (out.empty() ? "" : " ") + html.substr(begin, html.find('<', begin) - begin);
    }
    return out;
  }
};

TEST_F(Grids, EveryTextIsEscapedAndTheColumnsAreHeaders) {
  Browser.Open();
  Form().Source = {{"<script>alert(1)</script>", "O'Brien & \"Co\""}};
  Browser.Open();
  EXPECT_EQ(Browser.Page().ElementHtml("gdLog"),
            "<div id=\"gdLog\" class=\"iw-grid\" "
            "style=\"position:absolute;left:8px;top:8px;width:300px;\">"
            "<table><caption>Changes &amp; &lt;more&gt;</caption>"
            "<thead><tr><th scope=\"col\">Time</th><th scope=\"col\">&lt;b&gt;Who&lt;/b&gt;</th>"
            "</tr></thead><tbody><tr><td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"
            "<td>O&#39;Brien &amp; &quot;Co&quot;</td></tr></tbody></table></div>");
}

struct LimitRow {
  const char* Name;
  int Rows;
  int Limit;
  int Presses;  // of More
  std::string Shown;
  bool More;  // whether the page then offers More
};

class RowLimits : public Grids, public ::testing::WithParamInterface<LimitRow> {};

TEST_P(RowLimits, ShowTheLimitAndAsManyMoreForEachPressOfMore) {
  Show(GetParam().Rows, GetParam().Limit);
  for (int i = 0; i < GetParam().Presses; ++i) {
    Browser.Click("gdLog-more");
    ASSERT_EQ(Browser.LastRefusal(), Refusal::None);
  }
  EXPECT_EQ(ShownRows(), GetParam().Shown);
  EXPECT_EQ(Browser.Page().FindById("gdLog-more") != nullptr, GetParam().More);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowLimits,
    ::testing::Values(LimitRow{"Empty", 0, 2, 0, "", false},
                      LimitRow{"FewerThanTheLimit", 1, 2, 0, "r0", false},
                      LimitRow{"ExactlyTheLimit", 2, 2, 0, "r0 r1", false},
                      LimitRow{"OneBeyondTheLimit", 3, 2, 0, "r0 r1", true},
                      LimitRow{"MoreShowsTheRest", 3, 2, 1, "r0 r1 r2", false},
                      LimitRow{"MoreShowsOneLimitMore", 7, 2, 2, "r0 r1 r2 r3 r4 r5", true},
                      LimitRow{"NoLimit", 5, 0, 0, "r0 r1 r2 r3 r4", false},
                      LimitRow{"NegativeLimitShowsAll", 3, -1, 0, "r0 r1 r2", false}),
    RowName());

struct MoreRow {
  const char* Name;
  int Rows;
  std::function<void(TGridForm&)> Change;  // after the page was rendered with More
};

class RefusedMore : public Grids, public ::testing::WithParamInterface<MoreRow> {};

// A forged press of More counts only where the page showed the button enabled.
TEST_P(RefusedMore, ChangesNothing) {
  Show(GetParam().Rows, 2);
  GetParam().Change(Form());
  Browser.Open();
  TFormFields fields = Browser.PageFields();
  SetField(fields, "IW_Event", "gdLog");
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::ControlNotActionable);
  EXPECT_EQ(Form().gdLog->GetShownRows(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMore,
    ::testing::Values(MoreRow{"NoMoreRows", 2, [](TGridForm&) {}},
                      MoreRow{"Disabled", 3, [](TGridForm& f) { f.gdLog->SetEnabled(false); }},
                      MoreRow{"Hidden", 3, [](TGridForm& f) { f.gdLog->SetVisible(false); }}),
    RowName());

TEST_F(Grids, ADisabledGridShowsMoreDisabled) {
  Show(3, 2);
  Form().gdLog->SetEnabled(false);
  Browser.Open();
  EXPECT_FALSE(Browser.IsEnabled("gdLog-more"));
  EXPECT_THROW(Browser.Click("gdLog-more"), web::testing::THarnessError);
}

TEST(GridRows, ARowNeedsOneCellPerColumnAndCellsAreReadInsideTheGrid) {
  TIWGrid grid(nullptr);
  grid.SetName("gdLog");
  grid.GetColumns().Add("Time");
  grid.GetColumns().Add("Name");
  grid.AddRow({"12:00", "alice"});
  EXPECT_THROW(grid.AddRow({"12:01"}), EWebError);
  EXPECT_THROW(grid.AddRow({"12:01", "bob", "extra"}), EWebError);
  ASSERT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(grid.GetCell(0, 1), "alice");
  for (const auto& [row, column] : {std::pair{1, 0}, {-1, 0}, {0, 2}, {0, -1}}) {
    EXPECT_THROW(grid.GetCell(row, column), rtl::EListError) << row << "," << column;
  }
  grid.ClearRows();
  EXPECT_EQ(grid.GetRowCount(), 0);
}

}  // namespace
}  // namespace web::tests
