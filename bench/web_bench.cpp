// Benchmarks of the web form framework's real paths: rendering a page whose tree holds 10,000
// items (time per render, and bytes of HTML per item), and a whole post-back through the request
// core on a small form. Run from a Release build for figures worth comparing.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"
#include "platform/web/Application.h"
#include "platform/web/Html.h"
#include "platform/web/Page.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace {

class TBenchForm : public web::TIWAppForm {
  RTL_CLASS(TBenchForm)

 public:
  using TIWAppForm::TIWAppForm;
  web::TIWTreeView* tvUsers = nullptr;
  web::TIWButton* btAdd = nullptr;
  web::TIWLabel* lbCount = nullptr;
  int Clicks = 0;

  void tvUsersTreeItemClick(rtl::TObject*, web::TIWTreeViewItem* item) {
    tvUsers->SetSelectedItem(item);
  }
  void btAddClick(rtl::TObject*) { lbCount->SetCaption(std::to_string(++Clicks)); }
};

const rtl::TClassInfo& TBenchForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TBenchForm, web::TIWAppForm>("TBenchForm")
          .Field("tvUsers", &TBenchForm::tvUsers)
          .Field("btAdd", &TBenchForm::btAdd)
          .Field("lbCount", &TBenchForm::lbCount)
          .Method("tvUsersTreeItemClick", &TBenchForm::tvUsersTreeItemClick)
          .Method("btAddClick", &TBenchForm::btAddClick);
  return info;
}

constexpr std::string_view kForm = R"(object BenchForm: TBenchForm
  Title = "Users"
  object tvUsers: TIWTreeView
    Width = 200
    Height = 200
    Frame = True
    OnTreeItemClick = tvUsersTreeItemClick
  end
  object btAdd: TIWButton
    Left = 210
    Caption = "Add User"
    OnClick = btAddClick
  end
  object lbCount: TIWLabel
    Left = 210
    Top = 30
  end
end
)";

const rtl::TResource kResources[] = {
    {"TBENCHFORM",
     rtl::TResourceKind::Form,
     {reinterpret_cast<const unsigned char*>(kForm.data()), kForm.size()}}};
const rtl::TResourceTable kTable{kResources};
const rtl::TResourceModule kModule{"web_bench", {&kTable}};

// One application with one open session whose page is TBenchForm.
struct BenchSession {
  BenchSession() {
    rtl::RegisterModule(kModule);
    App.SetMainFormClass<TBenchForm>();
    const web::Response first = App.Handle(web::MakeRequest("GET", "/"));
    const std::string cookie(first.Header("Set-Cookie"));
    Id = cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
    Session = App.FindSession(Id);
  }
  ~BenchSession() { rtl::UnregisterModule(kModule); }

  TBenchForm& Form() const { return dynamic_cast<TBenchForm&>(*Session->GetActiveForm()); }

  web::WebApplication App;
  std::string Id;
  std::shared_ptr<web::Session> Session;
};

// Users with their permissions beneath, as the security dialog fills its trees.
void FillTree(web::TIWTreeView& tree, int items) {
  tree.ClearItems();
  web::TIWTreeViewItem* user = nullptr;
  for (int i = 0; i < items; ++i) {
    const bool isUser = i % 5 == 0;
    web::TIWTreeViewItem* item = tree.AddItem(isUser ? nullptr : user);
    const std::string key = (isUser ? "user" : "permission") + std::to_string(i);
    item->SetCaption(web::EscapeHtml(key));
    item->SetName("tvUsers" + std::to_string(i));
    if (isUser) {
      user = item;
      item->SetImageURL(web::TIWTreeImageState::Collapsed, "/files/user.gif");
      item->SetImageURL(web::TIWTreeImageState::Expanded, "/files/user.gif");
      item->SetImageURL(web::TIWTreeImageState::Childless, "/files/user.gif");
    } else {
      item->SetImageURL(web::TIWTreeImageState::Childless, "/files/permission.gif");
    }
    item->SetFontColor(i % 50 == 1 ? web::clBlue : web::clNone);
  }
}

void BM_RenderTreePage(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  BenchSession bench;
  TBenchForm& form = bench.Form();
  FillTree(*form.tvUsers, items);
  size_t bytes = 0;
  for (auto _ : state) {
    web::TRenderRecord record;
    record.FormInstance = form.GetInstance();
    record.Sequence = 1;
    const std::string page = web::RenderDocument(form, bench.Session->GetToken(), "", record);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  FillTree(*form.tvUsers, 0);
  web::TRenderRecord record;
  const size_t emptyPage = web::RenderDocument(form, bench.Session->GetToken(), "", record).size();
  state.counters["page_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_item"] = static_cast<double>(bytes - emptyPage) / items;
}
BENCHMARK(BM_RenderTreePage)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string Field(const std::string& page, const std::string& name) {
  const std::string marker = "name=\"" + name + "\" value=\"";
  const size_t at = page.find(marker) + marker.size();
  return page.substr(at, page.find('"', at) - at);
}

void BM_PostBackSmallForm(benchmark::State& state) {
  BenchSession bench;
  FillTree(*bench.Form().tvUsers, 20);
  web::Request get = web::MakeRequest("GET", "/");
  get.Cookies["IWSESSION"] = bench.Id;
  std::string page = bench.App.Handle(get).Body;
  for (auto _ : state) {
    web::Request post = web::MakeRequest("POST", "/");
    post.Cookies["IWSESSION"] = bench.Id;
    post.Body = web::EncodeFormUrlEncoded({{"IW_FormId", Field(page, "IW_FormId")},
                                           {"IW_Seq", Field(page, "IW_Seq")},
                                           {"IW_Token", Field(page, "IW_Token")},
                                           {"IW_Event", "btAdd"},
                                           {"tvUsers", Field(page, "tvUsers")}});
    web::Response response = bench.App.Handle(post);
    if (response.Refused != web::Refusal::None) {
      state.SkipWithError("post-back refused");
      break;
    }
    page = std::move(response.Body);
  }
  state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_PostBackSmallForm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
