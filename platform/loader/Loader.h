// Loading a package module by path: its package information is read from the file first, so a
// required package that cannot be found is refused by name before the dynamic linker would fail
// less clearly; then the module is mapped, its unit table initialized and, for a designer, its
// registration called. Releasing it finalizes the units in reverse order.
//
// A loaded module stays mapped until the process ends (RTLD_NODELETE): what it registered
// (classes, palette entries, editors, its resources) points into it and is not withdrawn.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>

#include "platform/loader/LibraryCache.h"
#include "platform/loader/ModuleFile.h"
#include "platform/loader/PackageInfo.h"
#include "platform/rtl/Units.h"

namespace loader {

enum class THostKind { Application, Designer };

// Where a package the module requires is found, searched as the dynamic linker searches for
// what a module needs: already loaded into the process; else a file in the module's DT_RPATH
// (when it has no DT_RUNPATH), LD_LIBRARY_PATH, its DT_RUNPATH, the library cache `cacheFile`
// names it in (LibraryCache.h), or the linker's own folders. Empty when nowhere.
std::string FindRequiredPackage(const std::string& file, const TModuleFile& module,
                                const std::string& cacheFile = kLibraryCacheFile);

class TLoadedPackage {
 public:
  // Raises ELoadError when the file is not a package, is meant for the other kind of host,
  // requires a package that cannot be found (naming it), cannot be mapped or lacks an entry
  // point. A designer's registry must be in scope (ide::TRegistryScope) for Register.
  static std::unique_ptr<TLoadedPackage> Load(const std::string& path, THostKind host);
  ~TLoadedPackage();
  TLoadedPackage(const TLoadedPackage&) = delete;
  TLoadedPackage& operator=(const TLoadedPackage&) = delete;

  const std::string& Path() const { return FPath; }
  const TPackageInfo& Info() const { return FInfo; }
  const rtl::TPackageInfoTable& Units() const { return *FTable; }
  // An exported symbol of the module; null when it has none of that name.
  void* Symbol(const char* name) const;

 private:
  TLoadedPackage(std::string path, TPackageInfo info, void* handle);

  std::string FPath;
  TPackageInfo FInfo;
  void* FHandle;
  rtl::TFinalizeProc FFinalize = nullptr;
  const rtl::TPackageInfoTable* FTable = nullptr;
};

}  // namespace loader

#pragma GCC visibility pop
