// The element writer on its own: what each call writes, escaping of values and text, and misuse,
// which raises a logic error and leaves the output well formed. Then the render context's check
// that a control closes exactly the elements it opened.
#include <functional>
#include <stdexcept>

#include "platform/web/Page.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using Steps = std::function<void(THtmlWriter&)>;

struct WriteRow {
  const char* Name;
  Steps Write;
  std::string Expected;
};

class Writing : public ::testing::TestWithParam<WriteRow> {};

TEST_P(Writing, WritesWellFormedMarkup) {
  THtmlWriter html;
  GetParam().Write(html);
  EXPECT_EQ(html.Take(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Writing,
    ::testing::Values(
        WriteRow{"EmptyElement",
                 [](THtmlWriter& h) {
                   h.Open("span");
                   h.Close();
                 },
                 "<span></span>"},
        WriteRow{"AttributeValueEscaped",
                 [](THtmlWriter& h) {
                   h.Open("p");
                   h.Attribute("title", "a\"b'c<d>e&f");
                   h.Close();
                 },
                 "<p title=\"a&quot;b&#39;c&lt;d&gt;e&amp;f\"></p>"},
        WriteRow{"TextEscaped",
                 [](THtmlWriter& h) {
                   h.Open("p");
                   h.Text("<script>alert('x')</script> & \"so\"");
                   h.Close();
                 },
                 "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;so&quot;</p>"},
        WriteRow{"ReferenceEscapedAgain",
                 [](THtmlWriter& h) {
                   h.Open("p");
                   h.Attribute("title", "&amp;");
                   h.Text("&lt;");
                   h.Close();
                 },
                 "<p title=\"&amp;amp;\">&amp;lt;</p>"},
        WriteRow{"Utf8Unchanged",
                 [](THtmlWriter& h) {
                   h.Open("p");
                   h.Attribute("title",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e");
                   h.Text("\xE2\x82\xAC 5");
                   h.Close();
                 },
                 "<p title=\"Gr\xC3\xBC\xC3\x9F"
                 "e\">\xE2\x82\xAC 5</p>"},
        WriteRow{"NumbersAndFlags",
                 [](THtmlWriter& h) {
                   h.Open("button");
                   h.Attribute("tabindex", -1);
                   h.Attribute("data-i", int64_t{9007199254740993});
                   h.Flag("disabled");
                   h.Flag("hidden", false);
                   h.Close();
                 },
                 "<button tabindex=\"-1\" data-i=\"9007199254740993\" disabled></button>"},
        WriteRow{"EmptyValue",
                 [](THtmlWriter& h) {
                   h.Open("img");
                   h.Attribute("alt", "");
                   h.Close();
                 },
                 "<img alt=\"\">"},
        WriteRow{"VoidElementsHaveNoEndTag",
                 [](THtmlWriter& h) {
                   h.Open("label");
                   h.Open("input");
                   h.Attribute("type", "checkbox");
                   h.Close();
                   h.Text(" on");
                   h.Open("br");
                   h.Close();
                   h.Close();
                 },
                 "<label><input type=\"checkbox\"> on<br></label>"},
        WriteRow{"NestingClosesInnermostFirst",
                 [](THtmlWriter& h) {
                   h.Open("ul");
                   h.Attribute("role", "tree");
                   for (const char* item : {"a", "b"}) {
                     h.Open("li");
                     h.Text(item);
                     h.Close();
                   }
                   h.Close();
                 },
                 "<ul role=\"tree\"><li>a</li><li>b</li></ul>"},
        WriteRow{"RawWritesMarkupAsItStands",
                 [](THtmlWriter& h) {
                   h.Open("span");
                   h.Raw("<b>Bold</b> &amp; ");
                   h.Text("<b>");
                   h.Close();
                 },
                 "<span><b>Bold</b> &amp; &lt;b&gt;</span>"},
        WriteRow{"DocumentAroundElements",
                 [](THtmlWriter& h) {
                   h.Doctype();
                   h.Open("html");
                   h.Close();
                   h.Text("\n");
                 },
                 "<!DOCTYPE html>\n<html></html>\n"}),
    RowName());

// Values are scanned for references several bytes at a time, so each character that needs one is
// tried at every place of a word and of the tail.
TEST(WriterEscaping, FindsEveryCharacterAtEveryPosition) {
  for (const char special : {'&', '<', '>', '"', '\''}) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string value(length, 'x');
        value[at] = special;
        THtmlWriter html;
        html.Open("p");
        html.Attribute("title", value);
        html.Text(value);
        html.Close();
        const std::string escaped = EscapeHtml(value);
        EXPECT_EQ(html.Take(), "<p title=\"" + escaped + "\">" + escaped + "</p>")
            << "'" << special << "' at " << at << " of " << length;
      }
    }
  }
}

struct MisuseRow {
  const char* Name;
  Steps Before;          // well-formed calls
  Steps Misuse;          // the call that must raise
  std::string Expected;  // the output once the open elements are closed
};

class Misuse : public ::testing::TestWithParam<MisuseRow> {};

TEST_P(Misuse, RaisesALogicErrorAndWritesNothing) {
  THtmlWriter html;
  GetParam().Before(html);
  EXPECT_THROW(GetParam().Misuse(html), std::logic_error);
  while (html.Depth() > 0) {
    html.Close();
  }
  EXPECT_EQ(html.Take(), GetParam().Expected);
}

const Steps kNothing = [](THtmlWriter&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, Misuse,
    ::testing::Values(
        MisuseRow{"CloseWithoutOpen", kNothing, [](THtmlWriter& h) { h.Close(); }, ""},
        MisuseRow{"CloseMoreThanOpened",
                  [](THtmlWriter& h) {
                    h.Open("p");
                    h.Close();
                  },
                  [](THtmlWriter& h) { h.Close(); }, "<p></p>"},
        MisuseRow{"AttributeAfterText",
                  [](THtmlWriter& h) {
                    h.Open("p");
                    h.Text("x");
                  },
                  [](THtmlWriter& h) { h.Attribute("title", "\"><script>"); }, "<p>x</p>"},
        MisuseRow{"AttributeAfterChildElement",
                  [](THtmlWriter& h) {
                    h.Open("p");
                    h.Open("b");
                    h.Close();
                  },
                  [](THtmlWriter& h) { h.Attribute("tabindex", 0); }, "<p><b></b></p>"},
        MisuseRow{"AttributeOutsideAnyElement", kNothing,
                  [](THtmlWriter& h) { h.Attribute("title", "x"); }, ""},
        MisuseRow{"AbsentFlagAfterText",
                  [](THtmlWriter& h) {
                    h.Open("p");
                    h.Raw("x");
                  },
                  [](THtmlWriter& h) { h.Flag("hidden", false); }, "<p>x</p>"},
        MisuseRow{"TextInVoidElement", [](THtmlWriter& h) { h.Open("input"); },
                  [](THtmlWriter& h) { h.Text("x"); }, "<input>"},
        MisuseRow{"RawInVoidElement", [](THtmlWriter& h) { h.Open("img"); },
                  [](THtmlWriter& h) { h.Raw("<b>"); }, "<img>"},
        MisuseRow{"ElementInVoidElement",
                  [](THtmlWriter& h) {
                    h.Open("div");
                    h.Open("input");
                    h.Attribute("type", "text");
                  },
                  [](THtmlWriter& h) { h.Open("span"); }, "<div><input type=\"text\"></div>"},
        MisuseRow{"TakeWithAnElementOpen", [](THtmlWriter& h) { h.Open("div"); },
                  [](THtmlWriter& h) { h.Take(); }, "<div></div>"}),
    RowName());

// A control whose rendering is given by the test.
class TScriptedControl : public TIWControl {
 public:
  using TIWControl::TIWControl;
  std::function<void(TRenderContext&, const TIWControl&)> Script;
  void Render(TRenderContext& context) const override { Script(context, *this); }
};

struct ControlRow {
  const char* Name;
  std::function<void(TRenderContext&, const TIWControl&)> Script;
};

class UnbalancedControl : public WebTest, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(UnbalancedControl, IsNamedInTheErrorInsteadOfBreakingThePage) {
  Browser.Open();
  auto* control = new TScriptedControl(&Sample());
  control->SetName("ctScripted");
  control->Script = GetParam().Script;
  TRenderRecord record;
  try {
    RenderControls(Sample(), record);
    ADD_FAILURE() << "rendered without an error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("ctScripted"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnbalancedControl,
    ::testing::Values(ControlRow{"LeavesItsElementOpen",
                                 [](TRenderContext& context, const TIWControl& control) {
                                   context.OpenControl("div", control, "", TStyle());
                                 }},
                      ControlRow{"ClosesItsContainer",
                                 [](TRenderContext& context, const TIWControl& control) {
                                   context.OpenControl("div", control, "", TStyle());
                                   context.Html().Close();
                                   context.Html().Close();
                                 }}),
    RowName());

}  // namespace
}  // namespace web::tests
