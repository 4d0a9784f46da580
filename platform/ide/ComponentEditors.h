// Component editors: the verbs of a selected component's context menu and its double-click
// action. A component class without an editor of its own gets TDefaultEditor, whose double-click
// walks the component's properties and, unless an override of EditProperty ends the walk, opens
// the handler of the component's main event: OnCreate, else OnChange, else OnClick, else its
// first event.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>

#include "platform/ide/Designer.h"
#include "platform/ide/PropertyEditors.h"

namespace ide {

class TComponentEditor : public rtl::TObject {
  RTL_CLASS(TComponentEditor)

 public:
  void Attach(rtl::TComponent& component, TDesigner& designer);

  // The double-click action.
  virtual void Edit();
  virtual void ExecuteVerb(int index);
  virtual std::string GetVerb(int index);
  virtual int GetVerbCount();

  rtl::TComponent& GetComponent() const { return *FComponent; }
  TDesigner& GetDesigner() const { return *FDesigner; }

 private:
  rtl::TComponent* FComponent = nullptr;
  TDesigner* FDesigner = nullptr;
};

class TDefaultEditor : public TComponentEditor {
  RTL_CLASS(TDefaultEditor)

 public:
  // Offers each property of the component to EditProperty, in order, while it lets the walk go
  // on; then edits the main event's handler if the walk was not ended.
  void Edit() override;

 protected:
  // Called for each property; setting `Continue` to false ends the walk. The base remembers the
  // main event.
  virtual void EditProperty(TPropertyEditor& Prop, bool& Continue);

 private:
  // The main event so far, during Edit: the editor EditProperty picked and its rank.
  const TPropertyEditor* FCandidate = nullptr;
  int FBestRank = 0;
};

}  // namespace ide

#pragma GCC visibility pop
