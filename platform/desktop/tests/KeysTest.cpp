// The terminal presenter's keys: decoding what a terminal sends, each key's effect on a form
// (focus order, Enter, Esc, editing, choosing, moving in a tree), and a dialog opened from a form
// giving the form its focus back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/desktop/TerminalPresenter.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/Exceptions.h"

namespace desktop {
namespace {

TEST(DecodeKeysTest, Table) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::vector<TKeyPress> Keys;
  };
  const TKeyPress a{TKey::Character, "a"};
  const Row rows[] = {
      {"tab and enter", "\t\r\n", {{TKey::Tab, {}}, {TKey::Enter, {}}, {TKey::Enter, {}}}},
      {"arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {{TKey::Up, {}}, {TKey::Down, {}}, {TKey::Right, {}}, {TKey::Left, {}}}},
      {"application arrows", "\x1bOA", {{TKey::Up, {}}}},
      {"shift tab", "\x1b[Z", {{TKey::BackTab, {}}}},
      {"lone escape", "\x1b", {{TKey::Escape, {}}}},
      {"escape then letter",
       "\x1b"
       "a",
       {{TKey::Escape, {}}, a}},
      {"unknown sequence skipped", "\x1b[1;5Aa", {a}},
      {"backspace both ways", "\x7f\x08", {{TKey::Backspace, {}}, {TKey::Backspace, {}}}},
      {"utf-8 character whole",
       "\xc3\xa9"
       "a",
       {{TKey::Character, "\xc3\xa9"}, a}},
      {"other control bytes dropped", std::string("\x01\x02", 2) + "a", {a}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(DecodeKeys(row.Bytes), row.Keys);
  }
}

// A name box, a choice, a tree, a link, OK (default) and Cancel (cancel), in focus order.
class KeysTest : public ::testing::Test {
 protected:
  KeysTest() {
    FEdit->SetName("edName");
    FRadio->SetName("rgKind");
    FRadio->GetItems()->Add("one");
    FRadio->GetItems()->Add("two");
    FRadio->GetItems()->Add("three");
    FTree->SetName("tvItems");
    FParent = FTree->GetItems().AddChild(nullptr, "parent");
    FChild = FTree->GetItems().AddChild(FParent, "child");
    FLast = FTree->GetItems().AddChild(nullptr, "last");
    FLink->SetOnClick(rtl::TNotifyEvent(this->FRecorder.get(), &TRecorder::Clicked));
    FOk->SetDefault(true);
    FOk->SetModalResult(mrOk);
    FCancel->SetCancel(true);
    FCancel->SetModalResult(mrCancel);
  }

  // Applies keys from `focus` and returns the focus they leave.
  int Press(int focus, std::initializer_list<TKeyPress> keys) {
    for (const TKeyPress& key : keys) {
      focus = ApplyKey(FForm, focus, key);
    }
    return focus;
  }

  struct TRecorder : rtl::TObject {
    void Clicked(rtl::TObject*) { ++Clicks; }
    int Clicks = 0;
  };
  std::unique_ptr<TRecorder> FRecorder = std::make_unique<TRecorder>();
  TForm FForm{nullptr};
  TEdit* FEdit = new TEdit(&FForm);
  TLabel* FPlain = new TLabel(&FForm);
  TRadioGroup* FRadio = new TRadioGroup(&FForm);
  TTreeView* FTree = new TTreeView(&FForm);
  TLinkLabel* FLink = new TLinkLabel(&FForm);
  TButton* FOk = new TButton(&FForm);
  TButton* FCancel = new TButton(&FForm);
  TTreeNode* FParent;
  TTreeNode* FChild;
  TTreeNode* FLast;
};

const TKeyPress kTab{TKey::Tab, {}};
const TKeyPress kBackTab{TKey::BackTab, {}};
const TKeyPress kEnter{TKey::Enter, {}};
const TKeyPress kEscape{TKey::Escape, {}};
const TKeyPress kUp{TKey::Up, {}};
const TKeyPress kDown{TKey::Down, {}};
const TKeyPress kRight{TKey::Right, {}};
const TKeyPress kBack{TKey::Backspace, {}};

TEST_F(KeysTest, FocusSkipsWhatTakesNoInputAndWraps) {
  const std::vector<TControl*> expected = {FEdit, FRadio, FTree, FLink, FOk, FCancel};
  EXPECT_EQ(FocusOrder(FForm), expected);
  EXPECT_EQ(Press(0, {kTab, kTab, kTab}), 3);
  EXPECT_EQ(Press(5, {kTab}), 0);
  EXPECT_EQ(Press(0, {kBackTab}), 5);
  FRadio->SetEnabled(false);
  EXPECT_EQ(FocusOrder(FForm).size(), 5U);
}

TEST_F(KeysTest, EnterPressesTheFocusedButtonOrLinkElseTheDefault) {
  Press(5, {kEnter});
  EXPECT_EQ(FForm.GetModalResult(), mrCancel);
  FForm.SetModalResult(mrNone);
  Press(3, {kEnter});
  EXPECT_EQ(FRecorder->Clicks, 1);
  EXPECT_EQ(FForm.GetModalResult(), mrNone);
  Press(0, {kEnter});
  EXPECT_EQ(FForm.GetModalResult(), mrOk);
}

TEST_F(KeysTest, FocusStaysOnTheControlWhenOneBeforeItStartsOrStopsTakingInput) {
  FOk->SetModalResult(mrNone);
  struct TToggler : rtl::TObject {
    TControl* Target = nullptr;
    void Toggle(rtl::TObject*) { Target->SetEnabled(!Target->GetEnabled()); }
  } toggler;
  toggler.Target = FRadio;
  FOk->SetOnClick(rtl::TNotifyEvent(&toggler, &TToggler::Toggle));
  FRadio->SetEnabled(false);
  ASSERT_EQ(FocusOrder(FForm)[3], FOk);
  const int focus = Press(3, {kEnter});
  EXPECT_EQ(FocusOrder(FForm)[static_cast<size_t>(focus)], FOk) << "the radio group came back";
  const int again = Press(focus, {kEnter});
  EXPECT_EQ(FocusOrder(FForm)[static_cast<size_t>(again)], FOk) << "the radio group went again";
}

TEST_F(KeysTest, EscapeClicksCancelOrClosesTheForm) {
  Press(0, {kEscape});
  EXPECT_EQ(FForm.GetModalResult(), mrCancel);
  FForm.SetModalResult(mrNone);
  FCancel->SetModalResult(mrNone);
  Press(0, {kEscape});
  EXPECT_EQ(FForm.GetModalResult(), mrNone) << "the cancel button's own result decides";
  FCancel->SetVisible(false);
  Press(0, {kEscape});
  EXPECT_EQ(FForm.GetModalResult(), mrCancel);
}

TEST_F(KeysTest, TypingEditsTheFocusedEditByCharacters) {
  Press(0, {{TKey::Character, "n"}, {TKey::Character, "\xc3\xa9"}, {TKey::Character, "e"}});
  EXPECT_EQ(FEdit->GetText(),
            "n\xc3\xa9"
            "e");
  Press(0, {kBack, kBack});
  EXPECT_EQ(FEdit->GetText(), "n");
  Press(0, {kBack, kBack});
  EXPECT_EQ(FEdit->GetText(), "");
  Press(1, {{TKey::Character, "x"}});
  EXPECT_EQ(FEdit->GetText(), "") << "typing reaches only the focused edit";
}

TEST_F(KeysTest, ArrowsChooseInARadioGroupAndWrap) {
  Press(1, {kDown});
  EXPECT_EQ(FRadio->GetItemIndex(), 0);
  Press(1, {kDown, kDown, kDown});
  EXPECT_EQ(FRadio->GetItemIndex(), 0);
  Press(1, {kUp});
  EXPECT_EQ(FRadio->GetItemIndex(), 2);
}

TEST_F(KeysTest, ArrowsMoveOverTheShownRowsOfATree) {
  Press(2, {kDown});
  EXPECT_EQ(FTree->GetSelected(), FParent);
  Press(2, {kDown});
  EXPECT_EQ(FTree->GetSelected(), FLast) << "the collapsed parent's child is not on a row";
  Press(2, {kUp, kRight, kDown});
  EXPECT_EQ(FTree->GetSelected(), FChild);
  Press(2, {kDown, kDown});
  EXPECT_EQ(FTree->GetSelected(), FLast);
}

// A form whose Open button shows a dialog with OK as its default button; Done closes the form.
class TOuterForm : public TForm {
 public:
  explicit TOuterForm(rtl::TComponent* owner) : TForm(owner) {
    FOpen->SetOnClick(rtl::TNotifyEvent(this, &TOuterForm::OpenClick));
    FDone->SetModalResult(mrOk);
  }
  void OpenClick(rtl::TObject*) {
    TForm dialog(nullptr);
    auto* ok = new TButton(&dialog);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    Opened += dialog.ShowModal() == mrOk ? 1 : 0;
  }
  int Opened = 0;

 private:
  TEdit* FName = new TEdit(this);
  TButton* FOpen = new TButton(this);
  TButton* FDone = new TButton(this);
};

// Keys written ahead into a pipe, the drawing thrown away.
class TerminalPresenterTest : public ::testing::Test {
 protected:
  TerminalPresenterTest() {
    EXPECT_EQ(pipe(FKeys), 0);
    FDrawing = open("/dev/null", O_WRONLY);
  }
  ~TerminalPresenterTest() override {
    close(FKeys[0]);
    close(FDrawing);
  }
  // Shows `form` modally on a terminal presenter that gets `keys`, then the input's end.
  int ShowTyping(TForm& form, std::string_view keys) {
    EXPECT_EQ(write(FKeys[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(FKeys[1]);
    TTerminalPresenter presenter(FKeys[0], FDrawing);
    const TPresenterScope scope(presenter);
    return form.ShowModal();
  }

  int FKeys[2] = {-1, -1};
  int FDrawing = -1;
};

TEST_F(TerminalPresenterTest, ADialogGivesTheFormItsFocusBack) {
  TOuterForm form(nullptr);
  // Tab to Open, open and close the dialog twice with Enter, then Tab to Done and press it: the
  // second Enter on the form reaches Open only if the dialog left the form's focus alone.
  EXPECT_EQ(ShowTyping(form, "\t\r\r\r\r\t\r"), mrOk);
  EXPECT_EQ(form.Opened, 2);
}

TEST_F(TerminalPresenterTest, WhatIsTypedAfterTheFormClosesStaysForTheNextReader) {
  TOuterForm form(nullptr);
  // Shift-Tab from Open reaches the name, two Tabs Done; "save" follows for the command line.
  EXPECT_EQ(ShowTyping(form, "\t\x1b[Z\t\t\rsave\n"), mrOk);
  EXPECT_EQ(form.Opened, 0);
  char rest[16] = {};
  EXPECT_EQ(read(FKeys[0], rest, sizeof rest), 5);
  EXPECT_STREQ(rest, "save\n");
}

TEST_F(TerminalPresenterTest, TheTerminalClosingEndsTheFormWithAnError) {
  TOuterForm form(nullptr);
  EXPECT_THROW(ShowTyping(form, "\t\r"), rtl::Exception);  // no key comes for the dialog
  EXPECT_FALSE(form.IsShowing());
}

}  // namespace
}  // namespace desktop
