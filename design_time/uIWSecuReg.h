// The package's registration with the designer: its three dialog components on the palette page
// "Varnik IW Security", and its editors attached to the store's classes: the security manager's
// and the form policy's component editors, the form policy's Policies editor, the column-name
// editors of the bindaries and the version editor.
//
// The form policy's component editor serves here as its base class does (no verbs, the default
// double-click); its own behaviour comes with the form policy dialog of the store.
#pragma once

#include "platform/ide/ComponentEditors.h"
#include "platform/ide/PropertyEditors.h"

namespace dt {

inline constexpr const char* kPalettePage = "Varnik IW Security";

class TzylFormPolicyEditor : public ide::TDefaultEditor {
  RTL_CLASS(TzylFormPolicyEditor)
};

// Called by the designer once per load of the package, with its registry in scope
// (ide::TRegistryScope).
void Register();

}  // namespace dt
