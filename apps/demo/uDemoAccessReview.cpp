// The Access Review page: the lists come from the store as committed when the page opens and
// when Apply is pressed; each choice asks the store for that user's or permission's answer.
#include "apps/demo/uDemoAccessReview.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>

#include "apps/demo/AccessReviewExport.h"
#include "apps/demo/DemoSession.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/uDemoDocuments.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/web/Html.h"

namespace demo {
namespace {

constexpr int kMostDays = 36500;
// A dark red (#b3261e), readable on white and on a hovered row.
constexpr web::TColor kMarkedColor = 0x1E26B3;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Whether `text` holds `filter` (already in lower case), without regard to case.
bool Matches(std::string_view text, const std::string& filter) {
  return filter.empty() || Lower(text).find(filter) != std::string::npos;
}

// "2026-12-20 14:03"
std::string MinuteText(rtl::TDateTime at) {
  return rtl::DateToISO(at) + " " + rtl::TimeToISO(at).substr(0, 5);
}

// An item showing `text` as it stands (names come from administrators), standing for `key`.
web::TIWTreeViewItem* AddTextItem(web::TIWTreeView& tree, web::TIWTreeViewItem* parent,
                                  const std::string& text, const std::string& key = {}) {
  web::TIWTreeViewItem* item = tree.AddItem(parent, web::EscapeHtml(text));
  if (!key.empty()) {
    item->SetKey(key);
  }
  return item;
}

// "own grant", "through group Editors, Staff" or both.
std::string SourcesText(const core::THolding& holding) {
  std::string text = holding.Own ? "own grant" : "";
  for (size_t i = 0; i < holding.Groups.size(); ++i) {
    text += (i == 0 ? (text.empty() ? "through group " : ", through group ") : ", ") +
            holding.Groups[i];
  }
  return text;
}

std::string ActivityText(const core::TUserActivity& user) {
  std::string text = user.Name;
  if (!user.FullName.empty()) {
    text += " (" + user.FullName + ")";
  }
  text +=
      ", " + std::to_string(user.AccessCount) + (user.AccessCount == 1 ? " sign-in" : " sign-ins");
  text += user.LastAccess ? ", last " + MinuteText(*user.LastAccess) : ", never";
  return text;
}

}  // namespace

const rtl::TClassInfo& TDemoAccessReviewForm::StaticClassInfo() {
  using T = TDemoAccessReviewForm;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, web::TIWAppForm>("TDemoAccessReviewForm")
          .Field("lbTitle", &T::lbTitle)
          .Field("lbFilter", &T::lbFilter)
          .Field("edFilter", &T::edFilter)
          .Field("lbDays", &T::lbDays)
          .Field("edDays", &T::edDays)
          .Field("btApply", &T::btApply)
          .Field("btExport", &T::btExport)
          .Field("btBack", &T::btBack)
          .Field("btPreview", &T::btPreview)
          .Field("lbSummary", &T::lbSummary)
          .Field("lbUsers", &T::lbUsers)
          .Field("tvUsers", &T::tvUsers)
          .Field("lbPermissions", &T::lbPermissions)
          .Field("tvPermissions", &T::tvPermissions)
          .Field("lbDetail", &T::lbDetail)
          .Field("tvDetail", &T::tvDetail)
          .Method("DemoAccessReviewFormCreate", &T::DemoAccessReviewFormCreate)
          .Method("btApplyClick", &T::btApplyClick)
          .Method("btExportClick", &T::btExportClick)
          .Method("btBackClick", &T::btBackClick)
          .Method("btPreviewClick", &T::btPreviewClick)
          .Method("tvUsersTreeItemClick", &T::tvUsersTreeItemClick)
          .Method("tvPermissionsTreeItemClick", &T::tvPermissionsTreeItemClick);
  return info;
}

core::TCommittedStore& TDemoAccessReviewForm::Store() const {
  return DemoSessionOf(GetSession()).Manager().CommittedStore();
}

void TDemoAccessReviewForm::RequireAdministrator() const {
  if (!DemoSessionOf(GetSession()).Manager().HasPermission(kSecurityAdministration)) {
    throw rtl::Exception("The access review is for security administrators only.");
  }
}

void TDemoAccessReviewForm::DemoAccessReviewFormCreate(rtl::TObject* /*Sender*/) {
  RequireAdministrator();
  TDemoSession& data = DemoSessionOf(GetSession());
  data.Audit().Append(data.Manager().GetCurrentUser(), kReviewOpened, "");
  FDays = InactiveDays();
  FillUsers();
  FillPermissions();
}

int TDemoAccessReviewForm::InactiveDays() const {
  const std::string& text = edDays->GetText();
  int days = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc() || end != text.data() + text.size() || days < 1 || days > kMostDays) {
    throw rtl::Exception("The number of days must be a whole number from 1 to " +
                         std::to_string(kMostDays) + ", not \"" + text + "\".");
  }
  return days;
}

const core::TUserActivity* TDemoAccessReviewForm::FindUser(const std::string& name) const {
  const auto at = std::lower_bound(
      FUsers.begin(), FUsers.end(), name,
      [](const core::TUserActivity& user, const std::string& n) { return user.Name < n; });
  return at != FUsers.end() && at->Name == name ? &*at : nullptr;
}

std::string TDemoAccessReviewForm::MarksOf(const core::TUserActivity& user) const {
  std::string marks;
  if (!user.Enabled) {
    marks += " [disabled]";
  }
  if (!user.LastAccess || rtl::Now().Value - user.LastAccess->Value > FDays) {
    marks += " [inactive]";
  }
  return marks;
}

void TDemoAccessReviewForm::FillUsers() {
  FUsers.clear();
  Store().ForEachUser([this](const core::TUserActivity& user) { FUsers.push_back(user); });
  tvUsers->ClearItems();
  size_t disabled = 0;
  size_t inactive = 0;
  for (const core::TUserActivity& user : FUsers) {
    const std::string marks = MarksOf(user);
    disabled += user.Enabled ? 0 : 1;
    inactive += marks.find("[inactive]") != std::string::npos ? 1 : 0;
    if (!Matches(user.Name, FFilter) && !Matches(user.FullName, FFilter)) {
      continue;
    }
    web::TIWTreeViewItem* item =
        AddTextItem(*tvUsers, nullptr, ActivityText(user) + marks, user.Name);
    if (!marks.empty()) {
      item->SetFontColor(kMarkedColor);
    }
  }
  lbSummary->SetCaption(std::to_string(FUsers.size()) + " users, " + std::to_string(disabled) +
                        " disabled, " + std::to_string(inactive) + " inactive (not signed in for " +
                        std::to_string(FDays) + " days); " +
                        std::to_string(tvUsers->GetItemCount()) + " shown");
}

void TDemoAccessReviewForm::FillPermissions() {
  FPermissions.clear();
  const db::TRows names =
      DemoSessionOf(GetSession()).Context().Store.With([](db::TConnection& connection) {
        return connection.Query("SELECT name FROM permissions ORDER BY name");
      });
  for (const std::vector<rtl::Variant>& name : names) {
    FPermissions.push_back(name[0].AsString());
  }
  tvPermissions->ClearItems();
  for (const std::string& permission : FPermissions) {
    if (Matches(permission, FFilter)) {
      AddTextItem(*tvPermissions, nullptr, permission, permission);
    }
  }
}

void TDemoAccessReviewForm::ShowHoldings(const std::vector<core::THolding>& holdings,
                                         bool holdersAreUsers) {
  tvDetail->ClearItems();
  for (const core::THolding& holding : holdings) {
    const core::TUserActivity* user = holdersAreUsers ? FindUser(holding.Name) : nullptr;
    const std::string marks = user != nullptr ? MarksOf(*user) : std::string();
    web::TIWTreeViewItem* item =
        AddTextItem(*tvDetail, nullptr, holding.Name + marks, holding.Name);
    if (!marks.empty()) {
      item->SetFontColor(kMarkedColor);
    }
    if (holding.Own) {
      tvDetail->AddItem(item, "own grant");
    }
    for (const std::string& group : holding.Groups) {
      AddTextItem(*tvDetail, item, "through group " + group);
    }
    item->SetExpanded(true);
  }
}

void TDemoAccessReviewForm::ShowPermissionsOf(const std::string& user) {
  const std::vector<core::THolding> permissions = core::EffectivePermissionsOf(Store(), user);
  lbDetail->SetCaption("Permissions of " + user + ": " + std::to_string(permissions.size()));
  ShowHoldings(permissions, false);
}

void TDemoAccessReviewForm::ShowHoldersOf(const std::string& permission) {
  const std::vector<core::THolding> holders = core::HoldersOf(Store(), permission);
  lbDetail->SetCaption("Holders of " + permission + ": " + std::to_string(holders.size()));
  ShowHoldings(holders, true);
}

void TDemoAccessReviewForm::btApplyClick(rtl::TObject* /*Sender*/) {
  FDays = InactiveDays();
  FFilter = Lower(edFilter->GetText());
  FillUsers();
  FillPermissions();
  tvDetail->ClearItems();
  lbDetail->SetCaption("Choose a user or a permission");
}

void TDemoAccessReviewForm::btExportClick(rtl::TObject* /*Sender*/) {
  RequireAdministrator();
  TDemoSession& data = DemoSessionOf(GetSession());
  core::TCommittedStore& store = Store();
  // Written as it is sent, since at large stores the file runs to tens of megabytes; the session
  // is locked meanwhile, so its store and audit trail are there until it is done.
  GetSession().AnswerWithAttachment(
      kReviewFileName, "text/csv; charset=utf-8", [&data, &store](const web::TBodyWriter& write) {
        const std::string by = data.Manager().GetCurrentUser();
        size_t lines = 0;
        try {
          lines = core::WriteAccessReviewCsv(store, write);
        } catch (...) {
          data.Audit().Append(by, kReviewExported, std::string(kReviewFileName) + " (cut off)");
          throw;
        }
        data.Audit().Append(
            by, kReviewExported,
            std::string(kReviewFileName) + " (" + std::to_string(lines) + " lines)");
      });
}

void TDemoAccessReviewForm::btPreviewClick(rtl::TObject* /*Sender*/) {
  if (FChosenUser.empty()) {
    throw rtl::Exception("Choose a user to preview the Documents form as.");
  }
  const std::vector<core::THolding> held = core::EffectivePermissionsOf(Store(), FChosenUser);
  const auto holding = [&held](const std::string& permission) -> const core::THolding* {
    const auto at = std::lower_bound(
        held.begin(), held.end(), permission,
        [](const core::THolding& h, const std::string& name) { return h.Name < name; });
    return at != held.end() && at->Name == permission ? &*at : nullptr;
  };
  // The form as it is shown, so that its policies and components are the ones users get.
  const std::unique_ptr<TDemoDocumentsForm> form = GetSession().CreateForm<TDemoDocumentsForm>();
  const std::vector<core::TPolicyEffect> effects = core::PolicyEffects(
      *form->FormPolicy->GetPolicies(), *form,
      [&](const std::string& permission) { return holding(permission) != nullptr; });
  tvDetail->ClearItems();
  lbDetail->SetCaption("Documents form as " + FChosenUser + " gets it");
  std::vector<std::string> components;
  for (const core::TPolicyEffect& effect : effects) {
    if (std::find(components.begin(), components.end(), effect.ComponentName) == components.end()) {
      components.push_back(effect.ComponentName);
    }
  }
  for (const std::string& component : components) {
    ShowGoverned(component, effects, holding);
  }
}

void TDemoAccessReviewForm::ShowGoverned(
    const std::string& component, const std::vector<core::TPolicyEffect>& effects,
    const std::function<const core::THolding*(const std::string&)>& held) {
  std::optional<uint8_t> winner;  // of every policy governing the control
  std::optional<uint8_t> felt;    // of those that apply to the user
  bool conflict = false;
  bool missing = false;
  for (const core::TPolicyEffect& effect : effects) {
    if (effect.ComponentName != component) {
      continue;
    }
    const uint8_t type = effect.Policy->GetPolicyType();
    conflict = conflict || (winner && *winner != type);
    winner = winner ? core::WinningPolicyType(*winner, type) : type;
    if (effect.Applies) {
      felt = felt ? core::WinningPolicyType(*felt, type) : type;
    }
    missing = missing || effect.Component == nullptr;
  }
  std::string caption = component + ": " + (felt ? core::PolicyOutcome(*felt) : "usable");
  if (conflict) {
    caption += " [two policy types: " + core::PolicyOutcome(*winner) + " wins]";
  }
  if (missing) {
    caption += " [not on the form]";
  }
  web::TIWTreeViewItem* item = AddTextItem(*tvDetail, nullptr, caption, component);
  if (conflict || missing) {
    item->SetFontColor(kMarkedColor);
  }
  for (const core::TPolicyEffect& effect : effects) {
    if (effect.ComponentName == component) {
      const std::string& policy = effect.Policy->GetPolicyName();
      const core::THolding* holding = held(policy);
      AddTextItem(*tvDetail, item,
                  "policy " + policy + " (" + core::PolicyOutcome(effect.Policy->GetPolicyType()) +
                      "): " + (holding != nullptr ? "held, " + SourcesText(*holding) : "not held"));
    }
  }
  item->SetExpanded(true);
}

void TDemoAccessReviewForm::btBackClick(rtl::TObject* /*Sender*/) {
  Release();
}

void TDemoAccessReviewForm::tvUsersTreeItemClick(rtl::TObject* /*Sender*/,
                                                 web::TIWTreeViewItem* Item) {
  FChosenUser = std::string(Item->GetKey());
  ShowPermissionsOf(FChosenUser);
}

void TDemoAccessReviewForm::tvPermissionsTreeItemClick(rtl::TObject* /*Sender*/,
                                                       web::TIWTreeViewItem* Item) {
  ShowHoldersOf(std::string(Item->GetKey()));
}

}  // namespace demo
