// Application forms: the pages of a web application. A form is a component created without an
// owner by its session (Session::CreateForm), which reads the form's resource (its controls,
// their nesting and settings, and the bindings of their events to the form's published methods)
// and then runs the create event once. Showing the form hands it to the session; a form that is
// never shown stays its creator's to destroy.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Events.h"

namespace web {

class Session;
class TIWContainerLayout;

// The pass that only a session makes, so that every form is created by Session::CreateForm and
// so is read from its resource before anyone uses it. Form classes inherit the constructor
// (`using TIWAppForm::TIWAppForm;`).
class TIWFormCreation {
 public:
  Session& GetSession() const { return FSession; }
  int GetInstance() const { return FInstance; }

 private:
  friend class Session;
  TIWFormCreation(Session& session, int instance) : FSession(session), FInstance(instance) {}

  Session& FSession;
  int FInstance;
};

class TIWAppForm : public rtl::TComponent {
  RTL_CLASS(TIWAppForm)

 public:
  explicit TIWAppForm(const TIWFormCreation& creation);

  // The page title; rendered escaped.
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }
  // Places the controls; null (the default) puts them at their design coordinates. Not owned:
  // cleared when the layout component goes away.
  TIWContainerLayout* GetLayoutMgr() const { return FLayoutMgr; }
  void SetLayoutMgr(TIWContainerLayout* value);
  // The host's style sheet for this form's pages (a URL, usually among the internal files),
  // linked after the framework's so that its rules win; empty for none. The page's body names
  // the form's class (data-form), so that one sheet can serve several forms.
  const std::string& GetStyleSheet() const { return FStyleSheet; }
  void SetStyleSheet(std::string value) { FStyleSheet = std::move(value); }
  // Design size in pixels.
  int GetWidth() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  // Whether the page is locked against input until it has loaded, and while a submit is on its
  // way.
  bool GetLockUntilLoaded() const { return FLockUntilLoaded; }
  void SetLockUntilLoaded(bool value) { FLockUntilLoaded = value; }
  bool GetLockOnSubmit() const { return FLockOnSubmit; }
  void SetLockOnSubmit(bool value) { FLockOnSubmit = value; }

  // Runs once, after the form's resource has been read.
  const rtl::TNotifyEvent& GetOnCreate() const { return FOnCreate; }
  void SetOnCreate(rtl::TNotifyEvent value) { FOnCreate = std::move(value); }
  // Runs before every rendering of the page.
  const rtl::TNotifyEvent& GetOnRender() const { return FOnRender; }
  void SetOnRender(rtl::TNotifyEvent value) { FOnRender = std::move(value); }

  Session& GetSession() const { return FSession; }
  // The number that names this form in its session's post-backs; never reused in the session.
  int GetInstance() const { return FInstance; }

  // Ends this form once the current request is done: the session destroys it and the form shown
  // before becomes active again. Raises EWebError when the form is not shown.
  void Release();

  // Framework: reads the resource named after the form's class and runs the create event;
  // raises EWebError when no such resource is registered or when it leaves a published component
  // field unset.
  void Initialize();
  // Framework: runs the render event.
  void TriggerRender() { FOnRender(this); }

 private:
  Session& FSession;
  int FInstance;
  std::string FTitle;
  rtl::TComponentRef<TIWContainerLayout> FLayoutMgr{this};
  std::string FStyleSheet;
  int FWidth = 0;
  int FHeight = 0;
  bool FLockUntilLoaded = false;
  bool FLockOnSubmit = false;
  rtl::TNotifyEvent FOnCreate;
  rtl::TNotifyEvent FOnRender;
};

// The session of the form that (directly or through its owners) owns `component`; raises
// EWebError when the component is not on a form. Dialog components find their session this way.
Session& SessionOf(const rtl::TComponent& component);

}  // namespace web

#pragma GCC visibility pop
