// Resource lookup by name and the process's list of loaded resource modules.
#include "platform/rtl/Resources.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/Strings.h"

namespace rtl {
namespace {

struct ModuleList {
  std::mutex Lock;
  std::vector<const TResourceModule*> Modules;
};

// Never destroyed: a module unregisters itself when it is unmapped, which may be after the
// class library's own statics are gone at exit.
ModuleList& Modules() {
  static ModuleList& list = *new ModuleList;
  return list;
}

}  // namespace

std::optional<TResource> TResourceTable::Find(std::string_view name) const {
  const std::string upper = UpperCase(name);
  for (const TResource& entry : FEntries) {
    if (entry.Name == upper) {
      return entry;
    }
  }
  return std::nullopt;
}

std::optional<TResource> TResourceModule::Find(std::string_view name) const {
  for (const TResourceTable* table : FTables) {
    if (auto found = table->Find(name)) {
      return found;
    }
  }
  return std::nullopt;
}

void RegisterModule(const TResourceModule& module) {
  ModuleList& list = Modules();
  std::lock_guard lock(list.Lock);
  if (std::find(list.Modules.begin(), list.Modules.end(), &module) == list.Modules.end()) {
    list.Modules.insert(list.Modules.begin(), &module);
  }
}

void UnregisterModule(const TResourceModule& module) {
  ModuleList& list = Modules();
  std::lock_guard lock(list.Lock);
  list.Modules.erase(std::remove(list.Modules.begin(), list.Modules.end(), &module),
                     list.Modules.end());
}

std::optional<TResource> FindResource(std::string_view name) {
  ModuleList& list = Modules();
  std::lock_guard lock(list.Lock);
  for (const TResourceModule* module : list.Modules) {
    if (auto found = module->Find(name)) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace rtl
