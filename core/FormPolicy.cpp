// Form policies: their type information, loading and deleting through the permission bindary,
// and their effect on the form's components.
#include "core/FormPolicy.h"

#include "core/RequireManager.h"
#include "core/SecurityManager.h"
#include "platform/rtl/ClassBuilder.h"

namespace core {

const rtl::TClassInfo& TzylPolicyItem::StaticClassInfo() {
  using T = TzylPolicyItem;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TCollectionItem>("TzylPolicyItem")
          .Property("PolicyName", &T::FPolicyName)
          .Property("PolicyType", &T::FPolicyType)
          .Default(0)
          .SubObject("ComponentNames", [](const T& p) { return &p.FComponentNames; });
  return info;
}

void CheckPolicyType(const std::string& policyName, int type) {
  if (type < 0 || type > 255) {
    throw rtl::Exception("The policy " + policyName + " has the type " + std::to_string(type) +
                         "; a policy type is a number from 0 to 255");
  }
}

void TzylPolicyItem::SetPolicyType(int value) {
  CheckPolicyType(FPolicyName, value);
  FPolicyType = static_cast<uint8_t>(value);
}

std::string TzylPolicyItem::GetDisplayName() const {
  return FPolicyName.empty() ? "(policy)" : FPolicyName;
}

void TzylPolicyItem::Assign(const rtl::TPersistent* source) {
  const auto* other = dynamic_cast<const TzylPolicyItem*>(source);
  if (other == nullptr) {
    rtl::TCollectionItem::Assign(source);
    return;
  }
  FPolicyName = other->FPolicyName;
  FPolicyType = other->FPolicyType;
  FComponentNames.Assign(&other->FComponentNames);
}

const rtl::TClassInfo& TzylPolicy::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TzylPolicy, rtl::TCollection>("TzylPolicy");
  return info;
}

TzylPolicy::TzylPolicy(TzylFormPolicy& formPolicy)
    : rtl::TCollection(&formPolicy, TzylPolicyItem::StaticClassInfo()) {}

TzylPolicyItem* TzylPolicy::Add() {
  return static_cast<TzylPolicyItem*>(rtl::TCollection::Add());
}

TzylPolicyItem* TzylPolicy::GetItem(int index) const {
  return static_cast<TzylPolicyItem*>(rtl::TCollection::GetItem(index));
}

TzylFormPolicy* TzylPolicy::GetFormPolicy() const {
  return static_cast<TzylFormPolicy*>(GetOwner());
}

std::vector<TPolicyEffect> PolicyEffects(TzylPolicy& policies, rtl::TComponent& form,
                                         const std::function<bool(const std::string&)>& holds) {
  std::vector<TPolicyEffect> effects;
  for (int i = 0; i < policies.GetCount(); ++i) {
    TzylPolicyItem& policy = *policies.GetItem(i);
    const bool applies = !holds(policy.GetPolicyName());
    const rtl::TStringList& names = *policy.GetComponentNames();
    for (int n = 0; n < names.Count(); ++n) {
      effects.push_back(TPolicyEffect{&policy, names[n], form.FindComponent(names[n]), applies});
    }
  }
  return effects;
}

std::string PolicyOutcome(uint8_t type) {
  switch (type) {
    case kPolicyEnable:
      return "disabled";
    case kPolicyShow:
      return "hidden";
    case kPolicyReadOnly:
      return "read-only";
    case kPolicyCustom:
      return "left to the host";
    default:
      return "type " + std::to_string(type);
  }
}

uint8_t WinningPolicyType(uint8_t a, uint8_t b) {
  // What a person sees: a hidden control is neither disabled nor read-only, a disabled one is not
  // typed in; a custom policy's effect is the host's, and a type of no meaning does nothing.
  const auto rank = [](uint8_t type) {
    switch (type) {
      case kPolicyShow:
        return 4;
      case kPolicyEnable:
        return 3;
      case kPolicyReadOnly:
        return 2;
      case kPolicyCustom:
        return 1;
      default:
        return 0;
    }
  };
  return rank(b) > rank(a) ? b : a;
}

const rtl::TClassInfo& TzylFormPolicy::StaticClassInfo() {
  using T = TzylFormPolicy;
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<T, rtl::TComponent>("TzylFormPolicy")
          .Reference("SecurityManager", &T::GetSecurityManager, &T::SetSecurityManager)
          .Property("Version", &T::FVersion)
          .SubObject("Policies", [](const T& f) { return &f.FPolicies; })
          .NotStored()  // the permission table holds the policies
          .Event("OnCustomPolicy", &T::FOnCustomPolicy);
  return info;
}

TzylFormPolicy::TzylFormPolicy(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

void TzylFormPolicy::SetSecurityManager(TzylSecurityManager* value) {
  FSecurityManager = value;
}

TzylSecurityManager& TzylFormPolicy::RequireManager() const {
  return core::RequireManager(FSecurityManager);
}

void TzylFormPolicy::LoadPolicies(const std::string& formName) {
  RequireManager().GetPermissionBindary()->LoadPolicies(formName, FPolicies);
}

void TzylFormPolicy::DeletePolicy(const std::string& formName, const std::string& policyName) {
  RequireManager().GetPermissionBindary()->DeletePolicy(formName, policyName);
}

void TzylFormPolicy::ApplyPolicies() {
  rtl::TComponent* form = GetOwner();
  if (form == nullptr) {
    return;
  }
  LoadPolicies(form->GetName());
  const auto holds = [this](const std::string& permission) {
    return FSecurityManager->HasPermission(permission);
  };
  for (const TPolicyEffect& effect : PolicyEffects(FPolicies, *form, holds)) {
    if (effect.Applies && effect.Component != nullptr) {
      ApplyToComponent(*effect.Policy, *effect.Component);
    }
  }
}

void TzylFormPolicy::ApplyToComponent(TzylPolicyItem& policy, rtl::TComponent& component) {
  auto setIfPublished = [&component](const char* property, bool value) {
    if (rtl::IsPublishedProp(component, property)) {
      rtl::SetPropValue(component, property, value);
      return true;
    }
    return false;
  };
  switch (policy.GetPolicyType()) {
    case kPolicyEnable:
      setIfPublished("Enabled", false);
      break;
    case kPolicyShow:
      setIfPublished("Visible", false);
      break;
    case kPolicyReadOnly:
      if (!setIfPublished("ReadOnly", true)) {
        setIfPublished("Enabled", false);
      }
      break;
    case kPolicyCustom:
      FOnCustomPolicy(this, &policy, &component);
      break;
    default:
      break;
  }
}

}  // namespace core
