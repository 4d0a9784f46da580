// The session's form stack: show, release, destruction and the previous form becoming active
// again; what a session frees when it ends.
#include "platform/rtl/ClassBuilder.h"
#include "platform/web/WebError.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

// Declares a label that its resource (forms/TMissingFieldForm.form) leaves out.
class TMissingFieldForm : public TIWAppForm {
  RTL_CLASS(TMissingFieldForm)

 public:
  using TIWAppForm::TIWAppForm;

  TIWButton* btDone = nullptr;
  TIWLabel* lbStatus = nullptr;
};

const rtl::TClassInfo& TMissingFieldForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TMissingFieldForm, TIWAppForm>("TMissingFieldForm")
          .Field("btDone", &TMissingFieldForm::btDone)
          .Field("lbStatus", &TMissingFieldForm::lbStatus);
  return info;
}

using FormStack = WebTest;

TEST_F(FormStack, FirstPageShowsTheMainFormCreatedOnceFromItsResource) {
  Browser.Open();
  TSampleForm& form = Sample();
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
  EXPECT_EQ(form.Creates, 1);
  EXPECT_EQ(form.Renders, 1);
  ASSERT_NE(form.tvItems, nullptr);  // bound by name from the resource
  EXPECT_EQ(form.tvItems->GetItemCount(), 5);
  EXPECT_EQ(form.btRemove->GetConfirmation(), "Remove the selected item?");
  Browser.Open();
  EXPECT_EQ(form.Creates, 1);
  EXPECT_EQ(form.Renders, 2);
}

TEST_F(FormStack, ShowStacksAFormAndReleaseMakesThePreviousOneActiveAgain) {
  Browser.Open();
  TSampleForm& main = Sample();
  Browser.Click("btOpen");
  auto& second = Browser.ActiveFormAs<TSecondForm>();
  bool secondDestroyed = false;
  second.Destroyed = &secondDestroyed;
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 2);
  EXPECT_NE(Browser.Html().find("<title>Second</title>"), std::string::npos);

  Browser.Click("btDone");
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(&Browser.ActiveForm(), &main);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
  EXPECT_EQ(main.Creates, 1);
  EXPECT_NE(Browser.Html().find("<title>Sample &lt;page&gt;</title>"), std::string::npos);
}

TEST_F(FormStack, ReleasingTheLastFormStartsAgainAtANewMainForm) {
  Browser.Open();
  bool destroyed = false;
  Sample().Destroyed = &destroyed;
  const int oldInstance = Sample().GetInstance();
  Browser.Click("btClose");
  EXPECT_TRUE(destroyed);
  EXPECT_NE(Sample().GetInstance(), oldInstance);
  EXPECT_EQ(Sample().Creates, 1);
}

TEST_F(FormStack, AReleasedFormLivesUntilTheRequestIsDone) {
  Browser.Open();
  Session& session = Browser.GetSession();
  TSampleForm& main = Sample();
  bool destroyed = false;
  main.Destroyed = &destroyed;
  main.Release();
  main.Release();  // twice is once
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(session.GetActiveForm(), &main);
  Browser.Open();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(session.GetFormCount(), 1);
}

TEST_F(FormStack, AFormThatWasNeverShownStaysItsCreatorsAndCannotBeReleased) {
  Browser.Open();
  Session& session = Browser.GetSession();
  auto form = session.CreateForm<TSecondForm>();
  bool destroyed = false;
  form->Destroyed = &destroyed;
  EXPECT_THROW(form->Release(), EWebError);
  EXPECT_EQ(session.GetFormCount(), 1);
  form.reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(FormStack, AFormOfAnotherSessionCannotBeShown) {
  Browser.Open();
  web::testing::TTestSession other(App);
  other.Open();
  auto foreign = other.GetSession().CreateForm<TSecondForm>();
  EXPECT_THROW(Browser.GetSession().Show(std::move(foreign)), EWebError);
  EXPECT_THROW(Browser.GetSession().Show(std::unique_ptr<TIWAppForm>()), EWebError);
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

TEST_F(FormStack, EndingTheSessionFreesAllItsForms) {
  Browser.Open();
  Browser.Click("btOpen");
  bool mainDestroyed = false, secondDestroyed = false;
  dynamic_cast<TSampleForm&>(*Browser.GetSession().GetForm(0)).Destroyed = &mainDestroyed;
  Browser.ActiveFormAs<TSecondForm>().Destroyed = &secondDestroyed;
  App.EndSession(Browser.GetSession().GetId());
  EXPECT_TRUE(mainDestroyed);
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(App.GetSessionCount(), 0u);
}

TEST_F(FormStack, AFormWithoutResourceCannotBeCreated) {
  Browser.Open();
  class TNoResourceForm : public TIWAppForm {
   public:
    using TIWAppForm::TIWAppForm;
  };
  try {
    Browser.GetSession().CreateForm<TNoResourceForm>();
    FAIL() << "created a form without resource";
  } catch (const EWebError& e) {
    EXPECT_NE(std::string(e.what()).find("TIWAppForm is not registered"), std::string::npos)
        << e.what();
  }
}

TEST_F(FormStack, AFormWhoseResourceLacksADeclaredComponentIsNotCreated) {
  Browser.Open();
  try {
    Browser.GetSession().CreateForm<TMissingFieldForm>();
    FAIL() << "created a form with an unset component field";
  } catch (const EWebError& e) {
    const std::string message = e.what();
    for (const char* named :
         {"form TMissingFieldForm", "component lbStatus", "TMISSINGFIELDFORM"}) {
      EXPECT_NE(message.find(named), std::string::npos) << named << " in: " << message;
    }
    EXPECT_EQ(message.find("btDone"), std::string::npos) << message;
  }
  EXPECT_EQ(Browser.GetSession().GetFormCount(), 1);
}

}  // namespace
}  // namespace web::tests
