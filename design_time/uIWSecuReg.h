// The package's registration with the designer: its three dialog components on the palette page
// "Varnik IW Security", and its editors attached to the store's classes: the security manager's
// and the form policy's component editors, the form policy's Policies editor, the column-name
// editors of the bindaries and the version editor.
//
// The component editors and the column-name editor serve here as their base classes do (verbs of
// none, the default double-click, a string value); their own behaviour comes with the store's
// design-time dialogs.
#pragma once

#include "platform/ide/ComponentEditors.h"
#include "platform/ide/PropertyEditors.h"

namespace dt {

inline constexpr const char* kPalettePage = "Varnik IW Security";

class TzylSecManEditor : public ide::TDefaultEditor {
  RTL_CLASS(TzylSecManEditor)
};

class TzylFormPolicyEditor : public ide::TDefaultEditor {
  RTL_CLASS(TzylFormPolicyEditor)
};

class TzylDataFieldProperty : public ide::TStringProperty {
  RTL_CLASS(TzylDataFieldProperty)
};

// Called by the designer once per load of the package, with its registry in scope
// (ide::TRegistryScope).
void Register();

}  // namespace dt
