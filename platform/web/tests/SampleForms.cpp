// Type information and handlers of the test forms.
#include "platform/web/tests/SampleForms.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Html.h"
#include "platform/web/Session.h"

namespace web::tests {

const rtl::TClassInfo& TSampleForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSampleForm, TIWAppForm>("TSampleForm")
          .Field("IWRegion1", &TSampleForm::IWRegion1)
          .Field("IWImageFile1", &TSampleForm::IWImageFile1)
          .Field("lbTitle", &TSampleForm::lbTitle)
          .Field("tabMain", &TSampleForm::tabMain)
          .Field("IWTabControl1Page0", &TSampleForm::IWTabControl1Page0)
          .Field("IWTabControl1Page1", &TSampleForm::IWTabControl1Page1)
          .Field("IWTabControl1Page2", &TSampleForm::IWTabControl1Page2)
          .Field("tvItems", &TSampleForm::tvItems)
          .Field("btRemove", &TSampleForm::btRemove)
          .Field("lbName", &TSampleForm::lbName)
          .Field("edName", &TSampleForm::edName)
          .Field("rgKind", &TSampleForm::rgKind)
          .Field("btAdd", &TSampleForm::btAdd)
          .Field("btHidden", &TSampleForm::btHidden)
          .Field("IWRegion2", &TSampleForm::IWRegion2)
          .Field("btInHiddenRegion", &TSampleForm::btInHiddenRegion)
          .Field("btFail", &TSampleForm::btFail)
          .Field("btOpen", &TSampleForm::btOpen)
          .Field("btClose", &TSampleForm::btClose)
          .Field("edReadOnly", &TSampleForm::edReadOnly)
          .Field("edStatic", &TSampleForm::edStatic)
          .Method("SampleFormCreate", &TSampleForm::SampleFormCreate)
          .Method("SampleFormRender", &TSampleForm::SampleFormRender)
          .Method("tvItemsTreeItemClick", &TSampleForm::tvItemsTreeItemClick)
          .Method("btRemoveClick", &TSampleForm::btRemoveClick)
          .Method("edNameAsyncKeyUp", &TSampleForm::edNameAsyncKeyUp)
          .Method("rgKindClick", &TSampleForm::rgKindClick)
          .Method("btAddClick", &TSampleForm::btAddClick)
          .Method("btHiddenClick", &TSampleForm::btHiddenClick)
          .Method("btFailClick", &TSampleForm::btFailClick)
          .Method("btOpenClick", &TSampleForm::btOpenClick)
          .Method("btCloseClick", &TSampleForm::btCloseClick);
  return info;
}

TSampleForm::~TSampleForm() {
  if (Destroyed != nullptr) {
    *Destroyed = true;
  }
}

void TSampleForm::SampleFormCreate(rtl::TObject*) {
  ++Creates;
  TIWTreeViewItem* alpha = tvItems->AddItem(nullptr, "Alpha");
  tvItems->AddItem(alpha, "Alpha 1");
  tvItems->AddItem(alpha, "Alpha 2");
  TIWTreeViewItem* beta = tvItems->AddItem(nullptr, "Beta");
  tvItems->AddItem(beta, "Beta 1");
  for (TIWTreeViewItem* item : {alpha, beta}) {
    item->SetImageURL(TIWTreeImageState::Collapsed, "/files/closed.gif");
    item->SetImageURL(TIWTreeImageState::Expanded, "/files/open.gif");
  }
}

void TSampleForm::SampleFormRender(rtl::TObject*) {
  ++Renders;
  btRemove->SetEnabled(tvItems->GetSelectedItem() != nullptr);
}

void TSampleForm::tvItemsTreeItemClick(rtl::TObject*, TIWTreeViewItem* item) {
  ++Clicks;
  LastEvent = "tvItems";
  LastItemIndex = item->GetIndex();
  tvItems->SetSelectedItem(item);
}

void TSampleForm::btRemoveClick(rtl::TObject*) {
  ++Clicks;
  LastEvent = "btRemove";
  if (TIWTreeViewItem* item = tvItems->GetSelectedItem()) {
    tvItems->DeleteItem(item->GetIndex());
  }
}

void TSampleForm::edNameAsyncKeyUp(rtl::TObject*, rtl::TStrings* params) {
  ++KeyUps;
  LastParams = params->GetText();
  if (edName->GetText() == "fail") {
    throw rtl::Exception("Typed <fail>");
  }
  btAdd->SetEnabled(!edName->GetText().empty());
}

void TSampleForm::rgKindClick(rtl::TObject*) {
  ++Clicks;
  LastEvent = "rgKind";
}

void TSampleForm::btAddClick(rtl::TObject*) {
  ++Clicks;
  LastEvent = "btAdd";
  tvItems->AddItem(nullptr, EscapeHtml(edName->GetText()));
}

void TSampleForm::btHiddenClick(rtl::TObject*) {
  ++Clicks;
  LastEvent = "hidden";
}

void TSampleForm::btFailClick(rtl::TObject*) {
  ++Clicks;
  throw rtl::Exception("Cannot <fail> now");
}

void TSampleForm::btOpenClick(rtl::TObject*) {
  ++Clicks;
  GetSession().Show(GetSession().CreateForm<TSecondForm>());
}

void TSampleForm::btCloseClick(rtl::TObject*) {
  ++Clicks;
  Release();
}

const rtl::TClassInfo& TSecondForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TSecondForm, TIWAppForm>("TSecondForm")
                                          .Field("btDone", &TSecondForm::btDone)
                                          .Method("btDoneClick", &TSecondForm::btDoneClick);
  return info;
}

TSecondForm::~TSecondForm() {
  if (Destroyed != nullptr) {
    *Destroyed = true;
  }
}

void TSecondForm::btDoneClick(rtl::TObject*) {
  Release();
}

const rtl::TClassInfo& TGoldenForm::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TGoldenForm, TIWAppForm>("TGoldenForm")
          .Field("lbScript", &TGoldenForm::lbScript)
          .Field("tvMarkup", &TGoldenForm::tvMarkup)
          .Field("edQuoted", &TGoldenForm::edQuoted)
          .Field("edSecret", &TGoldenForm::edSecret)
          .Field("rgPlain", &TGoldenForm::rgPlain)
          .Field("btAsk", &TGoldenForm::btAsk)
          .Method("GoldenFormCreate", &TGoldenForm::GoldenFormCreate)
          .Method("tvMarkupTreeItemClick", &TGoldenForm::tvMarkupTreeItemClick)
          .Method("btAskClick", &TGoldenForm::btAskClick);
  return info;
}

void TGoldenForm::GoldenFormCreate(rtl::TObject*) {
  TIWTreeViewItem* root = tvMarkup->AddItem(nullptr, "<b>Bold</b> root");
  root->SetImageURL(TIWTreeImageState::Collapsed, "/files/closed.gif");
  root->SetImageURL(TIWTreeImageState::Expanded, "/files/open.gif");
  root->SetExpanded(true);
  TIWTreeViewItem* child = tvMarkup->AddItem(root, EscapeHtml("<script>x</script>"));
  child->SetFontColor(clBlue);
  child->SetImageURL(TIWTreeImageState::Childless, "/files/leaf.gif?a=1&b=\"2\"</style>");
  tvMarkup->SetSelectedItem(child);
}

void TGoldenForm::tvMarkupTreeItemClick(rtl::TObject*, TIWTreeViewItem*) {}
void TGoldenForm::btAskClick(rtl::TObject*) {}

const rtl::TClassInfo& TDataForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TDataForm, TIWAppForm>("TDataForm")
                                          .Field("dsUsers", &TDataForm::dsUsers)
                                          .Field("edUserName", &TDataForm::edUserName)
                                          .Field("edPassword", &TDataForm::edPassword)
                                          .Field("edCount", &TDataForm::edCount)
                                          .Field("lbAccessCount", &TDataForm::lbAccessCount)
                                          .Field("cbEnabled", &TDataForm::cbEnabled)
                                          .Field("cbText", &TDataForm::cbText)
                                          .Field("cbNumber", &TDataForm::cbNumber)
                                          .Field("cbPlain", &TDataForm::cbPlain)
                                          .Method("btOKClick", &TDataForm::btOKClick);
  return info;
}

void TDataForm::btOKClick(rtl::TObject*) {
  ++Clicks;
}

}  // namespace web::tests
