// An event answered with a file to download, whole or written as it is sent: with the script and
// without it, the page staying as it was and usable; a refused post runs nothing and sends nothing;
// a handler's error wins over the file; a file name that could break the header is refused.
#include <functional>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/WebError.h"
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

using web::testing::TTestSession;

// A button's handler that answers with a file and then, when told to, fails.
class TDownloadHandler : public rtl::TComponent {
  RTL_CLASS(TDownloadHandler)

 public:
  TDownloadHandler(rtl::TComponent* owner, Session& session)
      : rtl::TComponent(owner), FSession(session) {}
  void Click(rtl::TObject* /*Sender*/) {
    ++Clicks;
    if (Streamed) {
      FSession.AnswerWithAttachment(FileName, "text/csv; charset=utf-8",
                                    [](const TBodyWriter& write) {
                                      write("a,b\r\n");
                                      write("1,2\r\n");
                                    });
    } else {
      FSession.AnswerWithAttachment(FileName, "text/csv; charset=utf-8", "a,b\r\n1,2\r\n");
    }
    if (Fail) {
      throw rtl::Exception("The export failed");
    }
  }

  std::string FileName = "report.csv";
  bool Streamed = false;
  bool Fail = false;
  int Clicks = 0;

 private:
  Session& FSession;
};

const rtl::TClassInfo& TDownloadHandler::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDownloadHandler, rtl::TComponent>("TDownloadHandler");
  return info;
}

class Attachment : public WebTest {
 protected:
  void SetUp() override {
    Browser.Open();
    Handler = new TDownloadHandler(&Sample(), Browser.GetSession());
    auto* button = new TIWButton(&Sample());
    button->SetName("btDownload");
    button->SetCaption("Download");
    button->SetOnClick(rtl::TNotifyEvent(Handler, &TDownloadHandler::Click));
    Browser.Open();
  }

 public:
  // The page's fields with the download button's event, as a post without the script sends them.
  TFormFields DownloadFields() const {
    TFormFields fields = Browser.PageFields();
    fields.emplace_back("IW_Event", "btDownload");
    return fields;
  }

  TDownloadHandler* Handler = nullptr;  // owned by the sample form
};

struct Way {
  const char* Name;
  bool Streamed;
  std::function<void(Attachment&, TTestSession&)> Press;
};

class Downloads : public Attachment, public ::testing::WithParamInterface<Way> {};

TEST_P(Downloads, SaveTheFileAndLeaveThePageCurrent) {
  const std::string before = TTestSession::Comparable(Browser.Page().CurrentHtml());
  Handler->Streamed = GetParam().Streamed;
  GetParam().Press(*this, Browser);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::None);
  EXPECT_EQ(Browser.LastResponse().Header("Content-Disposition"),
            "attachment; filename=\"report.csv\"");
  EXPECT_EQ(Browser.LastResponse().Header("Content-Type"), "text/csv; charset=utf-8");
  // Whole, it is too short to be worth compressing; written as it is sent, its length is not
  // known beforehand, and it is compressed as it goes.
  EXPECT_EQ(Browser.LastResponse().Header("Content-Encoding"), GetParam().Streamed ? "gzip" : "");
  ASSERT_EQ(Browser.Downloads().size(), 1u);
  EXPECT_EQ(Browser.Downloads()[0].first, "report.csv");
  EXPECT_EQ(Browser.Downloads()[0].second, "a,b\r\n1,2\r\n");
  EXPECT_EQ(TTestSession::Comparable(Browser.Page().CurrentHtml()), before);
  // The page the browser kept is the latest render: its next event is carried out.
  Browser.ClickTreeItem("tvItems", 0);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::None);
  EXPECT_EQ(Sample().LastItemIndex, 0);
  Browser.Click("btDownload");
  EXPECT_EQ(Browser.Downloads().size(), 2u);
  EXPECT_EQ(Handler->Clicks, 2);
}

const auto kByTheScript = [](Attachment&, TTestSession& b) { b.Click("btDownload"); };
const auto kWithoutTheScript = [](Attachment& test, TTestSession& b) {
  b.PostWithoutScript(test.DownloadFields());
};

INSTANTIATE_TEST_SUITE_P(Table, Downloads,
                         ::testing::Values(Way{"ByTheScript", false, kByTheScript},
                                           Way{"WithoutTheScript", false, kWithoutTheScript},
                                           Way{"StreamedByTheScript", true, kByTheScript},
                                           Way{"StreamedWithoutTheScript", true,
                                               kWithoutTheScript}),
                         RowName());

TEST_F(Attachment, APostWithAWrongTokenRunsNothingAndSendsNoFile) {
  TFormFields fields = DownloadFields();
  TTestSession::SetField(fields, "IW_Token", "not-the-token");
  Browser.Post(fields);
  EXPECT_EQ(Browser.LastRefusal(), Refusal::WrongToken);
  EXPECT_EQ(Handler->Clicks, 0);
  EXPECT_TRUE(Browser.Downloads().empty());
}

TEST_F(Attachment, AHandlersErrorIsShownInsteadOfTheFile) {
  Handler->Fail = true;
  Browser.Click("btDownload");
  EXPECT_TRUE(Browser.Downloads().empty());
  EXPECT_EQ(Browser.ErrorMessage(), "The export failed");
  // Nor does the file wait for a later answer.
  Handler->Fail = false;
  Browser.ClickTreeItem("tvItems", 0);
  EXPECT_TRUE(Browser.Downloads().empty());
}

TEST_F(Attachment, RefusesAFileNameThatIsNotPlain) {
  for (const char* name : {"", "a\"b.csv", "../report.csv", "two words.csv", "a\r\nX: y"}) {
    Handler->FileName = name;
    Browser.Click("btDownload");
    EXPECT_TRUE(Browser.Downloads().empty()) << name;
    EXPECT_NE(Browser.ErrorMessage().find("A file to download needs a name"), std::string::npos)
        << name;
  }
}

}  // namespace
}  // namespace web::tests
