// The package's registration with the designer: its three dialog components on the palette page
// "Varnik IW Security", and its editors attached to the store's classes: the security manager's
// and the form policy's component editors, the form policy's Policies editor, the column-name
// editors of the bindaries and the version editor.
#pragma once
#pragma GCC visibility push(default)

namespace dt {

inline constexpr const char* kPalettePage = "Varnik IW Security";

// Called by the designer once per load of the package, with its registry in scope
// (ide::TRegistryScope).
void Register();

}  // namespace dt

#pragma GCC visibility pop
