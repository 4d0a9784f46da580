// Forms the web framework's tests drive: one with every control kind, a second one to stack on
// top of it, and a small one whose rendering is compared with a golden page. Handlers count their
// calls and remember what they saw, so that tests can tell what ran.
#pragma once

#include <string>

#include "platform/rtl/Resources.h"
#include "platform/web/Containers.h"
#include "platform/web/DataControls.h"
#include "platform/web/Form.h"
#include "platform/web/Layout.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace web::tests {

class TSampleForm : public TIWAppForm {
  RTL_CLASS(TSampleForm)

 public:
  using TIWAppForm::TIWAppForm;
  ~TSampleForm() override;

  TIWRegion* IWRegion1 = nullptr;
  TIWImageFile* IWImageFile1 = nullptr;
  TIWLabel* lbTitle = nullptr;
  TIWTabControl* tabMain = nullptr;
  TIWTabPage* IWTabControl1Page0 = nullptr;
  TIWTabPage* IWTabControl1Page1 = nullptr;
  TIWTabPage* IWTabControl1Page2 = nullptr;
  TIWTreeView* tvItems = nullptr;
  TIWButton* btRemove = nullptr;
  TIWLabel* lbName = nullptr;
  TIWEdit* edName = nullptr;
  TIWRadioGroup* rgKind = nullptr;
  TIWButton* btAdd = nullptr;
  TIWButton* btHidden = nullptr;
  TIWRegion* IWRegion2 = nullptr;
  TIWButton* btInHiddenRegion = nullptr;
  TIWButton* btFail = nullptr;
  TIWButton* btOpen = nullptr;
  TIWButton* btClose = nullptr;
  TIWEdit* edReadOnly = nullptr;
  TIWEdit* edStatic = nullptr;

  void SampleFormCreate(rtl::TObject* sender);
  void SampleFormRender(rtl::TObject* sender);
  void tvItemsTreeItemClick(rtl::TObject* sender, TIWTreeViewItem* item);
  void btRemoveClick(rtl::TObject* sender);
  void edNameAsyncKeyUp(rtl::TObject* sender, rtl::TStrings* params);
  void rgKindClick(rtl::TObject* sender);
  void btAddClick(rtl::TObject* sender);
  void btHiddenClick(rtl::TObject* sender);
  void btFailClick(rtl::TObject* sender);
  void btOpenClick(rtl::TObject* sender);
  void btCloseClick(rtl::TObject* sender);

  // What ran.
  int Creates = 0;
  int Renders = 0;
  int Clicks = 0;
  int KeyUps = 0;
  std::string LastEvent;
  int LastItemIndex = -1;
  std::string LastParams;
  // Set by tests to watch the form's end.
  bool* Destroyed = nullptr;
};

class TSecondForm : public TIWAppForm {
  RTL_CLASS(TSecondForm)

 public:
  using TIWAppForm::TIWAppForm;
  ~TSecondForm() override;

  TIWButton* btDone = nullptr;
  void btDoneClick(rtl::TObject* sender);

  bool* Destroyed = nullptr;
};

class TGoldenForm : public TIWAppForm {
  RTL_CLASS(TGoldenForm)

 public:
  using TIWAppForm::TIWAppForm;

  TIWLabel* lbScript = nullptr;
  TIWTreeView* tvMarkup = nullptr;
  TIWEdit* edQuoted = nullptr;
  TIWEdit* edSecret = nullptr;
  TIWRadioGroup* rgPlain = nullptr;
  TIWButton* btAsk = nullptr;

  void GoldenFormCreate(rtl::TObject* sender);
  void tvMarkupTreeItemClick(rtl::TObject* sender, TIWTreeViewItem* item);
  void btAskClick(rtl::TObject* sender);
};

// An editor of one record through data-aware controls; OK only counts, so that tests see the
// data set's state as the controls left it.
class TDataForm : public TIWAppForm {
  RTL_CLASS(TDataForm)

 public:
  using TIWAppForm::TIWAppForm;

  db::TDataSource* dsUsers = nullptr;
  TIWDBEdit* edUserName = nullptr;
  TIWDBEdit* edPassword = nullptr;
  TIWDBEdit* edCount = nullptr;
  TIWDBLabel* lbAccessCount = nullptr;
  TIWDBCheckBox* cbEnabled = nullptr;
  TIWDBCheckBox* cbText = nullptr;
  TIWDBCheckBox* cbNumber = nullptr;
  TIWDBCheckBox* cbPlain = nullptr;

  void btOKClick(rtl::TObject* sender);
  int Clicks = 0;
};

// The test binary's resources: the form resources and a picture.
const rtl::TResourceTable& TestResources();

}  // namespace web::tests
