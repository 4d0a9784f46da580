// The change-password dialog: the non-visual component a host places on one of its web forms so
// that a signed-in user can change the password in the browser. Execute opens the change-password
// page with the component's texts and the security manager, and returns at once; the page checks
// the current password and hands the new one to the manager. The component carries the page's
// texts, so that a host can translate or reword them, and an optional layout manager for it.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "core/SecurityManager.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/web/Layout.h"

namespace changepassword {

class TzylIWChangePasswordDlg : public rtl::TComponent {
  RTL_CLASS(TzylIWChangePasswordDlg)

 public:
  explicit TzylIWChangePasswordDlg(rtl::TComponent* AOwner);

  // Opens the change-password page as the session's active form and returns false, which never
  // tells whether the password was changed. Raises rtl::Exception ("You must specify a Security
  // Controller") before any form is created when there is no security manager. An error while
  // the page is prepared propagates, and the page is not shown. The page is the session's; this
  // component keeps no hold on it.
  virtual bool Execute();

  core::TzylSecurityManager* GetSecurityManager() const { return FSecurityManager; }
  void SetSecurityManager(core::TzylSecurityManager* Value) { FSecurityManager = Value; }
  const std::string& GetTitleCaption() const { return FTitleCaption; }
  void SetTitleCaption(const std::string& value) { FTitleCaption = value; }
  const std::string& GetCurrentPasswordCaption() const { return FCurrPasswordCaption; }
  void SetCurrentPasswordCaption(const std::string& value) { FCurrPasswordCaption = value; }
  const std::string& GetNewPasswordCaption() const { return FNewPasswordCaption; }
  void SetNewPasswordCaption(const std::string& value) { FNewPasswordCaption = value; }
  const std::string& GetConfirmPasswordCaption() const { return FConfirmPasswordCaption; }
  void SetConfirmPasswordCaption(const std::string& value) { FConfirmPasswordCaption = value; }
  const std::string& GetOKButtonCaption() const { return FOkButtonCaption; }
  void SetOKButtonCaption(const std::string& value) { FOkButtonCaption = value; }
  const std::string& GetCancelButtonCaption() const { return FCancelButtonCaption; }
  void SetCancelButtonCaption(const std::string& value) { FCancelButtonCaption = value; }
  // The page's layout manager; none leaves the page at its design coordinates.
  web::TIWContainerLayout* GetLayoutMgr() const { return FLayoutMgr; }
  void SetLayoutMgr(web::TIWContainerLayout* value) { FLayoutMgr = value; }

 private:
  // Not owned; each reads null once its component is destroyed, whoever owns it, so that a later
  // Execute never reaches a removed component.
  rtl::TComponentRef<core::TzylSecurityManager> FSecurityManager{this};
  std::string FTitleCaption;
  std::string FCurrPasswordCaption;
  std::string FNewPasswordCaption;
  std::string FConfirmPasswordCaption;
  std::string FOkButtonCaption;
  std::string FCancelButtonCaption;
  rtl::TComponentRef<web::TIWContainerLayout> FLayoutMgr{this};
};

// Makes the dialog component readable from stored forms.
void RegisterChangePasswordDialogClasses();

}  // namespace changepassword

#pragma GCC visibility pop
