// Form policies: named lists of a form's components, each with a policy type, kept by the form
// policy component that sits on the form. A policy's name is a permission of the store: users who
// hold it get the listed components as designed; for everybody else ApplyPolicies disables
// (type 0), hides (1), makes read-only (3) the components, or asks the host (2).
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Collections.h"
#include "platform/rtl/ComponentRef.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Strings.h"

namespace core {

class TzylSecurityManager;
class TzylFormPolicy;

// Policy type numbers as stored in the permission table's action column.
enum : uint8_t {
  kPolicyEnable = 0,
  kPolicyShow = 1,
  kPolicyCustom = 2,
  kPolicyReadOnly = 3,
};

// Raises rtl::Exception naming the policy when `type` is not a number from 0 to 255: types are
// stored in 8 bits and never cut to fit.
void CheckPolicyType(const std::string& policyName, int type);

class TzylPolicyItem : public rtl::TCollectionItem {
  RTL_CLASS(TzylPolicyItem)

 public:
  const std::string& GetPolicyName() const { return FPolicyName; }
  void SetPolicyName(const std::string& value) { FPolicyName = value; }
  uint8_t GetPolicyType() const { return FPolicyType; }
  // Raises rtl::Exception (CheckPolicyType) for a number outside 0 to 255.
  void SetPolicyType(int value);
  // The names of the form's components the policy lists, in order.
  rtl::TStringList* GetComponentNames() { return &FComponentNames; }
  const rtl::TStringList* GetComponentNames() const { return &FComponentNames; }

  std::string GetDisplayName() const override;
  void Assign(const rtl::TPersistent* source) override;

 private:
  std::string FPolicyName;
  uint8_t FPolicyType = kPolicyEnable;
  rtl::TStringList FComponentNames;
};

// The policies of a form policy, which it knows as its owner.
class TzylPolicy : public rtl::TCollection {
  RTL_CLASS(TzylPolicy)

 public:
  explicit TzylPolicy(TzylFormPolicy& formPolicy);

  TzylPolicyItem* Add();
  TzylPolicyItem* GetItem(int index) const;
  TzylFormPolicy* GetFormPolicy() const;
};

// Raised for every listed component of a custom policy (type 2) that the signed-in user does not
// hold: the form policy, the policy and the component.
using TzylCustomPolicyEvent = rtl::TEvent<rtl::TObject*, TzylPolicyItem*, rtl::TComponent*>;

// What one policy does to one component it lists, for one user.
struct TPolicyEffect {
  TzylPolicyItem* Policy = nullptr;  // one of the policies it was worked out from
  std::string ComponentName;
  rtl::TComponent* Component = nullptr;  // null: the form has no component of that name
  bool Applies = false;                  // the user does not hold the policy's permission
};

// Each policy's effect on each component it lists, policies and components in order, for a user
// who holds a permission when `holds` says so (asked once per policy). ApplyPolicies applies
// what this gives for the signed-in user; a preview shows it for any user.
std::vector<TPolicyEffect> PolicyEffects(TzylPolicy& policies, rtl::TComponent& form,
                                         const std::function<bool(const std::string&)>& holds);

// How a policy type leaves a component it applies to: "disabled", "hidden", "read-only" or
// "left to the host" (custom); "type N" for another number.
std::string PolicyOutcome(uint8_t type);

// Of two policy types applying to one component, the one whose outcome the user sees: hidden
// over disabled over read-only over custom.
uint8_t WinningPolicyType(uint8_t a, uint8_t b);

class TzylFormPolicy : public rtl::TComponent {
  RTL_CLASS(TzylFormPolicy)

 public:
  explicit TzylFormPolicy(rtl::TComponent* AOwner);

  TzylSecurityManager* GetSecurityManager() const { return FSecurityManager; }
  void SetSecurityManager(TzylSecurityManager* value);
  const std::string& GetVersion() const { return FVersion; }
  void SetVersion(const std::string& value) { FVersion = value; }
  TzylPolicy* GetPolicies() { return &FPolicies; }
  const TzylPolicy* GetPolicies() const { return &FPolicies; }
  const TzylCustomPolicyEvent& GetOnCustomPolicy() const { return FOnCustomPolicy; }
  void SetOnCustomPolicy(const TzylCustomPolicyEvent& value) { FOnCustomPolicy = value; }

  // Replaces Policies with the policies stored for `formName`, in the permission table's order.
  // Raises rtl::Exception when there is no security manager.
  void LoadPolicies(const std::string& formName);
  // Deletes the stored policy of that form and name; nothing happens when there is none.
  void DeletePolicy(const std::string& formName, const std::string& policyName);
  // Loads the policies of the owner form and applies them to the owner's components for the
  // signed-in user. Component names the form no longer has are skipped.
  void ApplyPolicies();
  // The security manager; raises rtl::Exception ("You must specify a Security Controller") when
  // there is none.
  TzylSecurityManager& RequireManager() const;

 private:
  void ApplyToComponent(TzylPolicyItem& policy, rtl::TComponent& component);

  rtl::TComponentRef<TzylSecurityManager> FSecurityManager{this};
  std::string FVersion;
  TzylPolicy FPolicies{*this};
  TzylCustomPolicyEvent FOnCustomPolicy;
};

}  // namespace core

#pragma GCC visibility pop
