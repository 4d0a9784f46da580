// The designer of one designed module (a form or data module): its root component, whose Name is
// the module's name and whose owned components are the ones placed on it, the registry of the
// host's editors, and the notice that an editor changed the module, which the host turns into
// "save needed".
#pragma once
#pragma GCC visibility push(default)

#include <functional>

#include "platform/rtl/Component.h"

namespace ide {

class TDesignRegistry;

class TDesigner {
 public:
  // `root` and `registry` are the host's and outlive the designer.
  TDesigner(rtl::TComponent& root, const TDesignRegistry& registry)
      : FRoot(root), FRegistry(registry) {}
  TDesigner(const TDesigner&) = delete;
  TDesigner& operator=(const TDesigner&) = delete;

  rtl::TComponent& GetRoot() const { return FRoot; }
  // The editors registered with the host, which component editors use for the properties they
  // walk.
  const TDesignRegistry& GetRegistry() const { return FRegistry; }

  // Editors call this once they changed the designed module.
  void Modified();
  bool IsModified() const { return FModified; }
  // The host clears the mark once it saved the module.
  void ClearModified() { FModified = false; }
  // Runs at every Modified, for a host that shows the mark.
  void SetOnModified(std::function<void()> value) { FOnModified = std::move(value); }

 private:
  rtl::TComponent& FRoot;
  const TDesignRegistry& FRegistry;
  bool FModified = false;
  std::function<void()> FOnModified;
};

}  // namespace ide

#pragma GCC visibility pop
