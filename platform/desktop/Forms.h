// Desktop forms: a form is a component that owns its controls and is shown modally. ShowModal
// hands the form to the process's presenter (Presenter.h), which delivers a person's input (or a
// test's script) to the controls until a button's modal result, or the form's own, ends it. A
// form's controls come from code or from a form resource read with rtl::ReadComponentInto, whose
// event bindings name the form's published methods.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Units.h"

#include <string>
#include <vector>

#include "platform/desktop/Controls.h"

namespace desktop {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
RTL_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog")

enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };
RTL_ENUM(TPosition, "poDesigned", "poScreenCenter", "poMainFormCenter")

class TForm : public rtl::TComponent {
  RTL_CLASS(TForm)

 public:
  explicit TForm(rtl::TComponent* AOwner);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition value) { FPosition = value; }
  int GetClientWidth() const { return FClientWidth; }
  void SetClientWidth(int value) { FClientWidth = value; }
  int GetClientHeight() const { return FClientHeight; }
  void SetClientHeight(int value) { FClientHeight = value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  const rtl::TNotifyEvent& GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(rtl::TNotifyEvent value) { FOnCreate = std::move(value); }
  // Runs at each ShowModal before the form is presented, so that a form shows what is true when
  // it is shown rather than when it was created.
  const rtl::TNotifyEvent& GetOnShow() const { return FOnShow; }
  void SetOnShow(rtl::TNotifyEvent value) { FOnShow = std::move(value); }

  // Reads the form resource named after the form's class from the loaded modules, then runs
  // OnCreate; raises rtl::Exception when no module has one.
  void LoadFromResource();

  // Runs OnShow, then shows the form until its modal result is set and returns that result.
  // Raises what OnShow raises, or what the presenter raises when its input ends first (a script
  // run dry, a closed terminal); the form stays its creator's to destroy either way.
  TModalResult ShowModal();
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  bool IsShowing() const { return FShowing; }

  // The controls in creation order, which is the focus order.
  std::vector<TControl*> Controls() const;
  // The control of that name (without regard to case); raises rtl::Exception naming the form
  // when there is none or it is not a T.
  template <class T>
  T& Control(std::string_view name) const {
    if (auto* typed = dynamic_cast<T*>(FindComponent(name))) {
      return *typed;
    }
    MissingControl(name, T::StaticClassInfo().Name);
  }
  // The default (Enter) and cancel (Esc) buttons that are shown and enabled; null when none.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

 private:
  [[noreturn]] void MissingControl(std::string_view name, const std::string& kind) const;

  std::string FCaption;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TPosition FPosition = TPosition::poDesigned;
  int FClientWidth = 320;
  int FClientHeight = 240;
  TColor FColor = clBtnFace;
  TModalResult FModalResult = mrNone;
  bool FShowing = false;
  rtl::TNotifyEvent FOnCreate;
  rtl::TNotifyEvent FOnShow;
};

// Makes the desktop controls and forms readable from form resources.
void RegisterDesktopClasses();

// The desktop forms' unit; its start-up registers the classes.
extern rtl::TUnit DesktopFormsUnit;

}  // namespace desktop

#pragma GCC visibility pop
