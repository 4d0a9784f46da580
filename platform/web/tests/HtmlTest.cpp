// Rendering: escaping helpers, style declarations, the golden page of a small form with every
// escaping case, and the parts of a page a browser and assistive technology rely on.
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "platform/web/Html.h"
#include "platform/web/Page.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

struct TextRow {
  const char* Name;
  std::string Input;
  std::string Expected;
};

class Escaping : public ::testing::TestWithParam<TextRow> {};

TEST_P(Escaping, ReplacesEveryCharacterThatCouldEndTextOrAnAttribute) {
  EXPECT_EQ(EscapeHtml(GetParam().Input), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Escaping,
                         ::testing::Values(TextRow{"Plain", "Users", "Users"},
                                           TextRow{"Empty", "", ""},
                                           TextRow{"Script", "<script>", "&lt;script&gt;"},
                                           TextRow{"Quotes", "a\"b'c", "a&quot;b&#39;c"},
                                           TextRow{"Ampersand", "&amp;", "&amp;amp;"},
                                           TextRow{"Utf8Unchanged",
                                                   "Gr\xC3\xBC\xC3\x9F"
                                                   "e",
                                                   "Gr\xC3\xBC\xC3\x9F"
                                                   "e"}),
                         RowName());

class JsonStrings : public ::testing::TestWithParam<TextRow> {};

TEST_P(JsonStrings, AreQuotedAndNeverCloseAScriptElement) {
  std::string out;
  AppendJsonString(out, GetParam().Input);
  EXPECT_EQ(out, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonStrings,
                         ::testing::Values(TextRow{"Plain", "ok", "\"ok\""},
                                           TextRow{"QuoteAndBackslash", "a\"\\", "\"a\\\"\\\\\""},
                                           TextRow{"ControlCharacters", "a\nb\x01",
                                                   "\"a\\u000ab\\u0001\""},
                                           TextRow{"Markup", "</script>", "\"\\u003c/script>\""}),
                         RowName());

struct ColorRow {
  const char* Name;
  TColor Color;
  std::string Css;  // empty: no colour
};

class CssColors : public ::testing::TestWithParam<ColorRow> {};

TEST_P(CssColors, SwapBlueAndRedAndLeaveTheDefaultOut) {
  std::string out;
  EXPECT_EQ(AppendCssColor(out, GetParam().Color), !GetParam().Css.empty());
  EXPECT_EQ(out, GetParam().Css);
}

INSTANTIATE_TEST_SUITE_P(Table, CssColors,
                         ::testing::Values(ColorRow{"HeaderBand", 16311509, "#D5E4F8"},
                                           ColorRow{"ActiveTab", 12884087, "#7798C4"},
                                           ColorRow{"Blue", clBlue, "#0000FF"},
                                           ColorRow{"WebRed", clWebRed, "#FF0000"},
                                           ColorRow{"Black", clBlack, "#000000"},
                                           ColorRow{"None", clNone, ""},
                                           ColorRow{"SystemColour", -16777211, ""}),
                         RowName());

struct StyleRow {
  const char* Name;
  std::function<void(TStyle&)> Build;
  std::string Text;
};

class Styles : public ::testing::TestWithParam<StyleRow> {};

TEST_P(Styles, EndEveryDeclarationAndLeaveMissingColoursOut) {
  TStyle style;
  GetParam().Build(style);
  EXPECT_EQ(style.Text(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Styles,
    ::testing::Values(
        StyleRow{"Placement",
                 [](TStyle& s) { s.Declare("position", "absolute").Pixels("left", -4); },
                 "position:absolute;left:-4px;"},
        StyleRow{"Colour", [](TStyle& s) { s.Color("--iw-on-bg", 16311509); },
                 "--iw-on-bg:#D5E4F8;"},
        StyleRow{"NoColour",
                 [](TStyle& s) {
                   s.Color("color", clNone).Color("background-color", -16777211).Pixels("top", 0);
                 },
                 "top:0px;"},
        StyleRow{"Appended",
                 [](TStyle& s) {
                   TStyle font;
                   font.Declare("font-weight", "bold");
                   s.Pixels("width", 20).Append(font);
                 },
                 "width:20px;font-weight:bold;"}),
    RowName());

class Rendering : public WebTest {
 protected:
  Rendering() { App.SetMainFormClass<TGoldenForm>(); }

  // The page with the session's randomly masked token replaced, so that it can be compared.
  std::string StablePage() {
    Browser.Open();
    return std::regex_replace(Browser.Html(),
                              std::regex("name=\"IW_Token\" value=\"[0-9a-f]{128}\""),
                              "name=\"IW_Token\" value=\"TOKEN\"");
  }
};

TEST_F(Rendering, MatchesTheGoldenPage) {
  const std::string page = StablePage();
  const std::string path = std::string(WEB_TESTS_DIR) + "/golden/TGoldenForm.html";
  if (std::getenv("WEB_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << page;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing " << path << "; run once with WEB_UPDATE_GOLDEN=1 and review it";
  std::stringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(page, golden.str());
}

TEST_F(Rendering, NamesTheHostsIconAndTheFormsStyleSheetAfterTheFrameworks) {
  EXPECT_EQ(StablePage().find("rel=\"icon\""), std::string::npos);
  App.SetIconURL("/files/app.ico");
  Browser.ActiveForm().SetStyleSheet("/files/host.css?v=\"1\"");
  const std::string page = StablePage();
  EXPECT_NE(page.find("<link rel=\"icon\" href=\"/files/app.ico\">"), std::string::npos);
  const size_t framework = page.find("<link rel=\"stylesheet\" href=\"/iw/iwsec.css\">");
  const size_t host =
      page.find("<link rel=\"stylesheet\" href=\"/files/host.css?v=&quot;1&quot;\">");
  ASSERT_NE(host, std::string::npos) << page;
  EXPECT_LT(framework, host);
  EXPECT_NE(page.find("<body data-form=\"TGoldenForm\">"), std::string::npos);
}

TEST_F(Rendering, EscapesEveryTextButTreeCaptions) {
  const std::string page = StablePage();
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("\"><b>Bold</b> root</span>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;</span>"), std::string::npos);
  EXPECT_NE(page.find("<title>Golden &amp; &quot;escaped&quot;</title>"), std::string::npos);
  EXPECT_NE(page.find("value=\"&quot;quoted&quot; &amp; &lt;tag&gt;\""), std::string::npos);
  EXPECT_NE(page.find("> &lt;i&gt;plain&lt;/i&gt;</label>"), std::string::npos);
  EXPECT_NE(page.find("data-confirm=\"Really &#39;delete&#39; &lt;it&gt;?\""), std::string::npos);
  // A picture's URL is escaped for the style sheet: it cannot end the string or the sheet.
  EXPECT_NE(page.find("url(\"/files/leaf.gif\\3f a\\3d 1\\26 b\\3d \\22 2\\22 \\3c /style\\3e \")"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("</style>"), page.rfind("</style>"));
}

TEST_F(Rendering, NeverSendsAPasswordToTheBrowser) {
  const std::string page = StablePage();
  EXPECT_EQ(page.find("secret"), std::string::npos);
  EXPECT_NE(page.find("type=\"password\" name=\"edSecret\" aria-label=\"edSecret\">"),
            std::string::npos)
      << page;
}

TEST_F(Rendering, HasNoInlineScriptOrEventHandlerAttribute) {
  const std::string page = StablePage();
  EXPECT_EQ(std::regex_search(page, std::regex(R"(<script(?![^>]*\bsrc=))")), false);
  EXPECT_EQ(std::regex_search(page, std::regex(R"(\son[a-z]+=)")), false);
}

TEST_F(Rendering, GivesEveryInputAnAccessibleName) {
  StablePage();
  for (const auto& tag : Browser.Page().Tags()) {
    const bool named = tag.Has("aria-label") || tag.Has("aria-labelledby");
    if (tag.Name == "input" && tag.Get("type") != "hidden" && tag.Get("type") != "radio") {
      EXPECT_TRUE(named) << tag.Get("id");
    }
    if (tag.Get("role") == "tree" || tag.Get("role") == "radiogroup") {
      EXPECT_TRUE(named) << tag.Get("id");
    }
  }
}

TEST_F(WebTest, TabsAndTreesCarryTheirRoles) {
  Browser.Open();
  const std::string& page = Browser.Html();
  for (const char* fragment :
       {"role=\"tablist\"",
        "role=\"tab\" id=\"tabMain-t0\" aria-controls=\"IWTabControl1Page0\" "
        "aria-selected=\"true\" tabindex=\"0\"",
        "role=\"tabpanel\" aria-labelledby=\"tabMain-t0\">",
        "<ul id=\"tvItems-rows\" role=\"tree\" aria-label=\"tvItems\"",
        "<li role=\"treeitem\" data-i=\"1\" aria-level=\"1\" aria-setsize=\"2\" "
        "aria-posinset=\"1\" aria-expanded=\"false\">",
        "data-async=\"keyup\" aria-labelledby=\"lbName\">" /* the label names the edit */}) {
    EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
  }
}

TEST_F(WebTest, LayoutManagerDecidesPlacementAndTabOrderDecidesSequence) {
  Browser.Open();
  TSampleForm& form = Sample();
  TIWFlowLayout flow(nullptr);
  form.btClose->SetTabOrder(0);
  form.btOpen->SetTabOrder(1);
  TRenderRecord record;
  const std::string design = RenderControls(form, record);
  EXPECT_NE(design.find("id=\"btClose\" class=\"iw-button\" style=\"position:absolute;left:280px;"),
            std::string::npos);
  EXPECT_LT(design.find("id=\"btClose\""), design.find("id=\"btOpen\""));
  EXPECT_LT(design.find("id=\"btOpen\""), design.find("id=\"btFail\""));

  form.SetLayoutMgr(&flow);
  const std::string flowing = RenderControls(form, record);
  EXPECT_EQ(flowing.find("position:absolute;left:280px"), std::string::npos);
  EXPECT_NE(flowing.find("class=\"iw-body\" style=\"position:relative;width:640px;min-height:420px;"
                         "display:flex;"),
            std::string::npos);
  EXPECT_LT(flowing.find("id=\"btClose\""), flowing.find("id=\"btOpen\""));

  TIWStyleSheetLayout sheet(nullptr);
  form.SetLayoutMgr(&sheet);
  const std::string styled = RenderControls(form, record);
  EXPECT_NE(styled.find("id=\"btClose\" class=\"iw-button\" style=\"\" "), std::string::npos)
      << styled;
  EXPECT_EQ(styled.find("display:flex"), std::string::npos);
  EXPECT_LT(styled.find("id=\"btClose\""), styled.find("id=\"btOpen\""));
}

TEST_F(WebTest, AFormForgetsItsLayoutManagerWhenItIsDestroyed) {
  Browser.Open();
  auto flow = std::make_unique<TIWFlowLayout>(nullptr);
  Sample().SetLayoutMgr(flow.get());
  flow.reset();
  EXPECT_EQ(Sample().GetLayoutMgr(), nullptr);
  Browser.Open();  // renders at design coordinates again
  EXPECT_NE(Browser.Html().find("position:absolute;left:280px"), std::string::npos);
}

}  // namespace
}  // namespace web::tests
