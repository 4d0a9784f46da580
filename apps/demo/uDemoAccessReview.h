// The demo's Access Review page, for holders of the security administration permission: every
// user with its enabled state, sign-ins and last access, disabled users and those who have not
// signed in for a chosen number of days marked; every permission; choosing a user shows its
// effective permissions with their sources, choosing a permission who holds it and through what.
// Both lists filter by name. Preview shows, for the chosen user, each control of the Documents
// form that a policy governs, with the state the user gets and the grant or group behind it.
// Export CSV downloads the whole review. Opening the page and each export are lines of the audit
// trail.
#pragma once

#include <string>
#include <vector>

#include <functional>

#include "core/AccessReview.h"
#include "core/FormPolicy.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace demo {

inline constexpr const char* kReviewFileName = "access-review.csv";

class TDemoAccessReviewForm : public web::TIWAppForm {
  RTL_CLASS(TDemoAccessReviewForm)

 public:
  using web::TIWAppForm::TIWAppForm;

  web::TIWLabel* lbTitle = nullptr;
  web::TIWLabel* lbFilter = nullptr;
  web::TIWEdit* edFilter = nullptr;
  web::TIWLabel* lbDays = nullptr;
  web::TIWEdit* edDays = nullptr;
  web::TIWButton* btApply = nullptr;
  web::TIWButton* btExport = nullptr;
  web::TIWButton* btBack = nullptr;
  web::TIWButton* btPreview = nullptr;
  web::TIWLabel* lbSummary = nullptr;
  web::TIWLabel* lbUsers = nullptr;
  web::TIWTreeView* tvUsers = nullptr;
  web::TIWLabel* lbPermissions = nullptr;
  web::TIWTreeView* tvPermissions = nullptr;
  web::TIWLabel* lbDetail = nullptr;
  web::TIWTreeView* tvDetail = nullptr;

  void DemoAccessReviewFormCreate(rtl::TObject* Sender);
  void btApplyClick(rtl::TObject* Sender);
  void btExportClick(rtl::TObject* Sender);
  void btBackClick(rtl::TObject* Sender);
  void btPreviewClick(rtl::TObject* Sender);
  void tvUsersTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* Item);
  void tvPermissionsTreeItemClick(rtl::TObject* Sender, web::TIWTreeViewItem* Item);

 private:
  core::TCommittedStore& Store() const;
  // Raises the page's error unless the signed-in user may administer security.
  void RequireAdministrator() const;
  // The days box's number; raises a clear error for anything else.
  int InactiveDays() const;
  // The user's row, or null for a name the users table does not have.
  const core::TUserActivity* FindUser(const std::string& name) const;
  // " [disabled]", " [inactive]" (not signed in for the chosen number of days), both or empty.
  std::string MarksOf(const core::TUserActivity& user) const;
  void FillUsers();
  void FillPermissions();
  void ShowPermissionsOf(const std::string& user);
  void ShowHoldersOf(const std::string& permission);
  // Puts `holdings` in the detail tree, each with its sources below it.
  void ShowHoldings(const std::vector<core::THolding>& holdings, bool holdersAreUsers);
  // Puts `component` in the detail tree with the state the chosen user gets from `effects` and a
  // line per policy governing it; `held` gives the chosen user's holding of a permission.
  void ShowGoverned(const std::string& component, const std::vector<core::TPolicyEffect>& effects,
                    const std::function<const core::THolding*(const std::string&)>& held);

  std::vector<core::TUserActivity> FUsers;  // in the order of names
  std::vector<std::string> FPermissions;    // likewise
  int FDays = 90;
  std::string FFilter;
  std::string FChosenUser;  // the user clicked last, whom Preview shows the form for
};

}  // namespace demo
