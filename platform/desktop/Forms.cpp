// Forms: reading a form's resource, showing it modally through the presenter, and the lookups
// that presenters and form code use to find controls.
#include "platform/desktop/Forms.h"

#include "platform/desktop/Presenter.h"
#include "platform/desktop/TreeView.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streaming.h"

namespace desktop {
namespace {

// Clears the showing state however ShowModal ends.
class TShowing {
 public:
  explicit TShowing(bool& showing) : FShowing(showing) { FShowing = true; }
  ~TShowing() { FShowing = false; }
  TShowing(const TShowing&) = delete;
  TShowing& operator=(const TShowing&) = delete;

 private:
  bool& FShowing;
};

}  // namespace

TForm::TForm(rtl::TComponent* AOwner) : TComponent(AOwner) {}

void TForm::LoadFromResource() {
  const std::optional<rtl::TResource> resource = rtl::FindResource(ClassName());
  if (!resource || resource->Kind != rtl::TResourceKind::Form) {
    throw rtl::Exception("No loaded module has the form resource " + ClassName());
  }
  rtl::ReadComponentInto(resource->Text(), *this);
  FOnCreate(this);
}

TModalResult TForm::ShowModal() {
  if (FShowing) {
    throw rtl::Exception("The form " + GetName() + " is already shown");
  }
  TPresenter& presenter = CurrentPresenter();
  const TShowing showing(FShowing);
  FModalResult = mrNone;
  FOnShow(this);
  presenter.Present(*this);
  return FModalResult;
}

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> controls;
  for (int i = 0; i < GetComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(GetComponent(i))) {
      controls.push_back(control);
    }
  }
  return controls;
}

TButton* TForm::DefaultButton() const {
  for (TControl* control : Controls()) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button != nullptr && button->GetDefault() && button->CanFocus()) {
      return button;
    }
  }
  return nullptr;
}

TButton* TForm::CancelButton() const {
  for (TControl* control : Controls()) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button != nullptr && button->GetCancel() && button->CanFocus()) {
      return button;
    }
  }
  return nullptr;
}

void TForm::MissingControl(std::string_view name, const std::string& kind) const {
  throw rtl::Exception("The form " + GetName() + " has no " + kind + " named " + std::string(name));
}

const rtl::TClassInfo& TForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TForm, rtl::TComponent>("TForm")
                                          .Property("Caption", &TForm::FCaption)
                                          .Property("BorderStyle", &TForm::FBorderStyle)
                                          .Default(TFormBorderStyle::bsSizeable)
                                          .Property("Position", &TForm::FPosition)
                                          .Default(TPosition::poDesigned)
                                          .Property("ClientWidth", &TForm::FClientWidth)
                                          .Default(320)
                                          .Property("ClientHeight", &TForm::FClientHeight)
                                          .Default(240)
                                          .Property("Color", &TForm::FColor)
                                          .Default(clBtnFace)
                                          .Event("OnCreate", &TForm::FOnCreate)
                                          .Event("OnShow", &TForm::FOnShow);
  return info;
}

void RegisterDesktopClasses() {
  for (const rtl::TClassInfo* info :
       {&TLabel::StaticClassInfo(), &TLinkLabel::StaticClassInfo(), &TButton::StaticClassInfo(),
        &TEdit::StaticClassInfo(), &TRadioGroup::StaticClassInfo(), &TBevel::StaticClassInfo(),
        &TImage::StaticClassInfo(), &TTreeView::StaticClassInfo()}) {
    rtl::RegisterClass(*info);
  }
}

constinit rtl::TUnit DesktopFormsUnit("DesktopForms", &RegisterDesktopClasses);

}  // namespace desktop
