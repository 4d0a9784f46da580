// Modal forms under the scripted presenter: a form read from its resource with its handlers bound,
// ShowModal ending only by a modal result, script errors and a script that runs dry, the
// presenter's scope, pictures from bitmap resources, and the text drawing.
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "platform/desktop/FormText.h"
#include "platform/desktop/Presenter.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"

namespace desktop::testing {
const rtl::TResourceTable& TestResources();
}  // namespace desktop::testing

namespace desktop {
namespace {

// OK closes the form only once a name is typed; Cancel closes it by its modal result alone.
class TChoiceForm : public TForm {
  RTL_CLASS(TChoiceForm)

 public:
  using TForm::TForm;
  TEdit* edName = nullptr;
  TRadioGroup* rgKind = nullptr;
  int OkClicks = 0;
  int Shows = 0;
  std::string NameWhenShown;  // typed into edName by OnShow
  bool RefuseToShow = false;

  void FormCreate(rtl::TObject*) { rgKind->SetItemIndex(0); }
  void FormShow(rtl::TObject*) {
    ++Shows;
    if (RefuseToShow) {
      throw rtl::Exception("Nothing to show");
    }
    edName->SetText(NameWhenShown);
  }
  void btOKClick(rtl::TObject*) {
    ++OkClicks;
    if (!edName->GetText().empty()) {
      SetModalResult(mrOk);
    }
  }
};

const rtl::TClassInfo& TChoiceForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TChoiceForm, TForm>("TChoiceForm")
                                          .Method("FormCreate", &TChoiceForm::FormCreate)
                                          .Method("FormShow", &TChoiceForm::FormShow)
                                          .Method("btOKClick", &TChoiceForm::btOKClick)
                                          .Field("edName", &TChoiceForm::edName)
                                          .Field("rgKind", &TChoiceForm::rgKind);
  return info;
}

// A 3 x 2 bitmap of 8 bits per pixel, as a module holds it: the information header first.
constexpr std::array<unsigned char, 40> kBitmapHeader = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                                         8,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<rtl::TResource, 2> kPictures = {{
    {"SMALL", rtl::TResourceKind::Bitmap, kBitmapHeader},
    {"NOTABITMAP", rtl::TResourceKind::Bitmap, std::span<const unsigned char>()},
}};
const rtl::TResourceTable kPictureTable(kPictures);

class FormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterDesktopClasses(); }
  void SetUp() override { rtl::RegisterModule(FModule); }
  void TearDown() override { rtl::UnregisterModule(FModule); }

  static std::unique_ptr<TChoiceForm> MakeForm() {
    auto form = std::make_unique<TChoiceForm>(nullptr);
    form->LoadFromResource();
    return form;
  }

  rtl::TResourceModule FModule{"desktop_tests", {&testing::TestResources(), &kPictureTable}};
};

TEST_F(FormsTest, ReadsItsResourceAndRunsTheCreateHandler) {
  const auto form = MakeForm();
  EXPECT_EQ(form->GetCaption(), "Choose");
  EXPECT_EQ(form->GetBorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->GetPosition(), TPosition::poScreenCenter);
  EXPECT_EQ(form->GetClientWidth(), 240);
  ASSERT_NE(form->rgKind, nullptr);
  EXPECT_EQ(form->rgKind->GetItemIndex(), 0);
  EXPECT_EQ(form->DefaultButton(), &form->Control<TButton>("btOK"));
  EXPECT_EQ(form->CancelButton(), &form->Control<TButton>("btCancel"));
}

TEST_F(FormsTest, ShowModalEndsOnlyWithAModalResult) {
  struct Row {
    const char* Name;
    std::vector<std::string> Script;
    TModalResult Result;
    int OkClicks;
    std::string Typed;
    int Kind;
  };
  const Row rows[] = {
      {"ok refused until a name is typed",
       {"click btOK", "type edName Ann Lee", "click btOK"},
       mrOk,
       2,
       "Ann Lee",
       0},
      {"cancel by its modal result", {"choose rgKind 1", "click btCancel"}, mrCancel, 0, "", 1},
      {"typing nothing then cancel", {"type edName", "click btCancel"}, mrCancel, 0, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto form = MakeForm();
    TScriptedPresenter presenter(row.Script);
    const TPresenterScope scope(presenter);
    EXPECT_EQ(form->ShowModal(), row.Result);
    EXPECT_FALSE(form->IsShowing());
    EXPECT_EQ(form->OkClicks, row.OkClicks);
    EXPECT_EQ(form->edName->GetText(), row.Typed);
    EXPECT_EQ(form->rgKind->GetItemIndex(), row.Kind);
    EXPECT_EQ(presenter.ShownForms(), std::vector<std::string>{"Choose"});
  }
}

TEST_F(FormsTest, OnShowRunsAtEachShowBeforeTheFirstInput) {
  const auto form = MakeForm();
  EXPECT_EQ(form->Shows, 0) << "creating a form shows nothing";
  form->NameWhenShown = "Ann";
  TScriptedPresenter presenter(std::vector<std::string>{"click btOK", "click btOK"});
  const TPresenterScope scope(presenter);
  // OK closes the form only with a name, which OnShow has typed before the click.
  EXPECT_EQ(form->ShowModal(), mrOk);
  form->edName->SetText("");
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->Shows, 2);
  EXPECT_EQ(form->OkClicks, 2);

  form->RefuseToShow = true;
  EXPECT_THROW(form->ShowModal(), rtl::Exception);
  EXPECT_FALSE(form->IsShowing());
  EXPECT_EQ(presenter.ShownForms().size(), 2U) << "a form whose OnShow raised is not presented";
}

TEST_F(FormsTest, ScriptErrorsNameTheLineAndLeaveTheFormClosed) {
  struct Row {
    const char* Name;
    std::vector<std::string> Script;
    const char* Message;
  };
  const Row rows[] = {
      {"dry", {"type edName x"}, "The script ended while the form \"Choose\" was shown"},
      {"unknown control", {"click btHelp"}, "the form ChoiceForm has no control named btHelp"},
      {"disabled", {"disable", "click btOK"}, "btOK is hidden or disabled"},
      {"wrong kind", {"type btOK x"}, "btOK is no edit"},
      {"no such item", {"choose rgKind 2"}, "rgKind has no item 2"},
      {"not a number", {"choose rgKind one"}, "\"one\" is no item number"},
      {"unknown input", {"press btOK"}, "unknown input press"},
      {"no control", {"click"}, "an input names its control"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto form = MakeForm();
    std::vector<std::string> script = row.Script;
    if (script.front() == "disable") {
      form->Control<TButton>("btOK").SetEnabled(false);
      script.erase(script.begin());
    }
    TScriptedPresenter presenter(script);
    const TPresenterScope scope(presenter);
    try {
      form->ShowModal();
      ADD_FAILURE() << "ShowModal returned";
    } catch (const rtl::Exception& e) {
      EXPECT_NE(e.Message().find(row.Message), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(form->IsShowing());
    EXPECT_EQ(form->GetModalResult(), mrNone);
  }
}

TEST_F(FormsTest, PresenterScopesNestAndNoneRefusesToShow) {
  const auto form = MakeForm();
  EXPECT_THROW(form->ShowModal(), rtl::Exception);
  TScriptedPresenter outer(std::vector<std::string>{"click btCancel"});
  const TPresenterScope outerScope(outer);
  {
    TScriptedPresenter inner(std::vector<std::string>{"click btCancel"});
    const TPresenterScope innerScope(inner);
    EXPECT_EQ(&CurrentPresenter(), &inner);
    form->ShowModal();
    EXPECT_EQ(inner.ShownForms().size(), 1U);
  }
  EXPECT_EQ(&CurrentPresenter(), &outer);
  EXPECT_TRUE(outer.ShownForms().empty());
  ShellOpen("mailto:someone@example.org");
  EXPECT_EQ(outer.OpenedAddresses(), std::vector<std::string>{"mailto:someone@example.org"});
}

TEST_F(FormsTest, PicturesReadTheirBitmapResource) {
  TImage image(nullptr);
  image.GetPicture()->LoadFromResourceName("small");
  EXPECT_EQ(image.GetPicture()->GetWidth(), 3);
  EXPECT_EQ(image.GetPicture()->GetHeight(), 2);
  EXPECT_EQ(image.GetPicture()->GetBitsPerPixel(), 8);
  for (const char* name : {"NOTABITMAP", "TCHOICEFORM", "MISSING"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(image.GetPicture()->LoadFromResourceName(name), rtl::Exception);
    EXPECT_EQ(image.GetPicture()->GetResourceName(), "small");
  }
}

TEST_F(FormsTest, DrawsTheShownControlsOnTheGrid) {
  const auto form = MakeForm();
  form->edName->SetText("Ann");
  auto* link = new TLinkLabel(form.get());
  link->SetCaption("example.org");
  link->SetLeft(176);
  link->SetTop(8);
  EXPECT_TRUE(link->GetFont()->GetUnderline());
  EXPECT_EQ(link->GetFont()->GetColor(), clBlue);
  form->Control<TButton>("btCancel").SetVisible(false);
  // The link runs past the form's edge: the grid widens for it.
  const std::vector<std::string> expected = {
      "+- Choose --------------------------+", "| [Ann               ] <example.org>|",
      "|                                   |", "| Kind                              |",
      "|  (*) first                        |", "|  ( ) second                       |",
      "|                                   |", "|>[ OK ]                            |",
      "|                                   |", "+-----------------------------------+",
  };
  EXPECT_EQ(DrawForm(*form, form->DefaultButton()), expected);
}

TEST_F(FormsTest, DisabledControlsReadAsOnesThatCannotBeUsed) {
  struct Row {
    const char* Name;
    TDrawingStyle Style;
    bool Disabled;  // the name box and OK
    std::string NameLine;
    std::string ButtonLine;
  };
  const std::string name = "[Ann" + std::string(24, ' ') + "]";  // up to the frame
  const Row rows[] = {
      {"plain: dashes in the button's brackets", TDrawingStyle::Plain, true, "| " + name + "|",
       "| [-OK-]     [ Cancel ]        |"},
      {"terminal: dimmed as well", TDrawingStyle::Terminal, true, "| \x1b[2m" + name + "\x1b[22m|",
       "| \x1b[2m[-OK-]\x1b[22m     [ Cancel ]        |"},
      {"terminal, all enabled: as plain", TDrawingStyle::Terminal, false, "| " + name + "|",
       "| [ OK ]     [ Cancel ]        |"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto form = MakeForm();
    form->edName->SetWidth(232);
    form->edName->SetText("Ann");
    form->edName->SetEnabled(!row.Disabled);
    form->Control<TButton>("btOK").SetEnabled(!row.Disabled);
    const std::vector<std::string> drawn = DrawForm(*form, nullptr, 30, row.Style);
    ASSERT_EQ(drawn.size(), 10U);
    EXPECT_EQ(drawn[1], row.NameLine);
    EXPECT_EQ(drawn[7], row.ButtonLine);
  }
}

TEST_F(FormsTest, WordWrappedLabelsBreakAtBlanksWithinTheirBox) {
  struct Row {
    const char* Name;
    std::string Caption;
    int Height;
    std::vector<std::string> Lines;
  };
  // A label of 10 columns at the form's left edge, drawn on the first three rows.
  const Row rows[] = {
      {"fits", "one two", 48, {"|one two   ", "|          ", "|          "}},
      {"breaks at blanks", "one two three", 48, {"|one two   ", "|three     ", "|          "}},
      {"long word cut", "abcdefghijklm no", 48, {"|abcdefghij", "|no        ", "|          "}},
      {"no more rows than its height",
       "aa bb cc dd ee ff gg",
       16,
       {"|aa bb cc  ", "|          ", "|          "}},
      {"wide characters count once",
       "été à Zürich",
       48,
       {"|été à     ", "|Zürich    ", "|          "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TForm form(nullptr);
    form.SetClientWidth(160);
    form.SetClientHeight(48);
    auto* label = new TLabel(&form);
    label->SetWidth(80);
    label->SetHeight(row.Height);
    label->SetWordWrap(true);
    label->SetCaption(row.Caption);
    const std::vector<std::string> drawn = DrawForm(form, nullptr);
    ASSERT_EQ(drawn.size(), 5U);
    for (size_t i = 0; i < row.Lines.size(); ++i) {
      EXPECT_EQ(drawn[i + 1].substr(0, row.Lines[i].size()), row.Lines[i]) << i;
    }
  }
}

TEST_F(FormsTest, TreeRowsStayInsideTheirBox) {
  TForm form(nullptr);
  form.SetClientWidth(160);
  form.SetClientHeight(32);
  auto* tree = new TTreeView(&form);
  tree->SetWidth(64);
  tree->SetHeight(32);
  TTreeNode* parent = tree->GetItems().AddChild(nullptr, "short");
  tree->GetItems().AddChild(parent, "much too long");
  tree->FullExpand();
  auto* beside = new TLabel(&form);
  beside->SetLeft(72);
  beside->SetCaption("beside");
  EXPECT_EQ(DrawForm(form, nullptr),
            (std::vector<std::string>{"+-  -----------------+", "|- short  beside     |",
                                      "|    much            |", "+--------------------+"}));
}

TEST_F(FormsTest, TextTooWideWrapsOntoAddedRowsWithinTheWidth) {
  struct Row {
    const char* Name;
    const char* Caption;
    int MaxColumns;
    std::vector<std::string> Drawing;
  };
  const char* const kWords = "Visit the maker on the Web at any time";
  const Row rows[] = {
      {"unbounded: the grid widens to the text",
       kWords,
       1000,
       {"+- Choose ---------------------------------------+",
        "| [                  ]                           |",
        "|        <Visit the maker on the Web at any time>|",
        "| Kind                                           |",
        "|  (*) first                                     |",
        "|  ( ) second                                    |",
        "|                                                |",
        "| [ OK ]     [ Cancel ]                          |",
        "|                                                |",
        "+------------------------------------------------+"}},
      {"bounded: the text wraps at a blank onto a row added below it",
       kWords,
       40,
       {"+- Choose -------------------------------+", "| [                  ]                   |",
        "|        <Visit the maker on the Web at  |", "|        any time>                       |",
        "| Kind                                   |", "|  (*) first                             |",
        "|  ( ) second                            |", "|                                        |",
        "| [ OK ]     [ Cancel ]                  |", "|                                        |",
        "+----------------------------------------+"}},
      {"narrower than the form: the form's width, controls in their places",
       kWords,
       12,
       {"+- Choose ---------------------+", "| [                  ]         |",
        "|        <Visit the maker on   |", "|        the Web at any time>  |",
        "| Kind                         |", "|  (*) first                   |",
        "|  ( ) second                  |", "|                              |",
        "| [ OK ]     [ Cancel ]        |", "|                              |",
        "+------------------------------+"}},
      {"no blank: the text breaks where the room ends",
       "https://varnik.example.com/iwsecurity",
       30,
       {"+- Choose ---------------------+", "| [                  ]         |",
        "|        <https://varnik.exampl|", "|        e.com/iwsecurity>     |",
        "| Kind                         |", "|  (*) first                   |",
        "|  ( ) second                  |", "|                              |",
        "| [ OK ]     [ Cancel ]        |", "|                              |",
        "+------------------------------+"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto form = MakeForm();
    auto* link = new TLinkLabel(form.get());
    link->SetCaption(row.Caption);
    link->SetLeft(64);
    link->SetTop(16);
    EXPECT_EQ(DrawForm(*form, nullptr, row.MaxColumns), row.Drawing);
  }
}

}  // namespace
}  // namespace desktop
