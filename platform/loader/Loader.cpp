// Mapping a package module with the dynamic linker and running its entry points.
#include "platform/loader/Loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace loader {
namespace {

// The linker's own folders, searched last: Debian's multiarch ones, then those of other layouts.
// Others, such as /usr/local/lib, are reached through the cache.
constexpr const char* kSystemFolders[] = {"/lib/x86_64-linux-gnu",
                                          "/usr/lib/x86_64-linux-gnu",
                                          "/lib64",
                                          "/usr/lib64",
                                          "/lib",
                                          "/usr/lib"};

std::vector<std::string> LibraryPathFolders() {
  std::vector<std::string> folders;
  const char* list = std::getenv("LD_LIBRARY_PATH");
  std::string_view rest = list == nullptr ? "" : list;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    if (colon != 0) {
      folders.emplace_back(rest.substr(0, colon));
    }
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return folders;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The first of `folders` that holds `file`, or empty.
std::string FindInFolders(const std::string& file, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string candidate = (std::filesystem::path(folder) / file).string();
    if (IsFile(candidate)) {
      return candidate;
    }
  }
  return {};
}

bool IsLoaded(const std::string& file) {
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);
  }
  return handle != nullptr;
}

std::string DlError() {
  const char* error = dlerror();
  return error == nullptr ? "unknown error" : error;
}

void CheckHostKind(const std::string& path, const TPackageInfo& info, THostKind host) {
  if (host == THostKind::Designer && (info.Flags & pfRunOnly) != 0) {
    throw ELoadError("The package " + path + " is for applications only, not for a designer");
  }
  if (host == THostKind::Application && (info.Flags & pfDesignOnly) != 0) {
    throw ELoadError("The package " + path + " is for designers only, not for an application");
  }
}

template <class Proc>
Proc EntryPoint(void* handle, const std::string& path, const char* name) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    throw ELoadError("The package " + path + " does not export " + name);
  }
  return reinterpret_cast<Proc>(symbol);
}

}  // namespace

std::string FindRequiredPackage(const std::string& file, const TModuleFile& module,
                                const std::string& cacheFile) {
  if (file.find('/') != std::string::npos) {
    return IsFile(file) ? file : std::string();
  }
  if (IsLoaded(file)) {
    return file;
  }
  const TModuleFile::TRunPath runPath = module.RunPath();
  for (const std::vector<std::string>& folders :
       {runPath.BeforeLibraryPath, LibraryPathFolders(), runPath.AfterLibraryPath}) {
    if (std::string found = FindInFolders(file, folders); !found.empty()) {
      return found;
    }
  }
  // The linker goes on past a cache entry whose file is gone.
  if (std::string cached = FindInLibraryCacheFile(cacheFile, file); IsFile(cached)) {
    return cached;
  }
  return FindInFolders(file, {std::begin(kSystemFolders), std::end(kSystemFolders)});
}

std::unique_ptr<TLoadedPackage> TLoadedPackage::Load(const std::string& path, THostKind host) {
  const TModuleFile file(path);
  TPackageInfo info = ReadPackageInfo(path);
  CheckHostKind(path, info, host);
  for (const std::string& required : info.Requires) {
    if (FindRequiredPackage(required, file).empty()) {
      throw ELoadError("The package " + path + " requires the package " + required +
                       ", which cannot be found");
    }
  }
  // A relative path without a slash would send the dynamic linker searching elsewhere.
  const std::string absolute = std::filesystem::absolute(path).string();
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    throw ELoadError("The package " + path + " cannot be loaded: " + DlError());
  }
  std::unique_ptr<TLoadedPackage> package(new TLoadedPackage(path, std::move(info), handle));
  const auto initialize = EntryPoint<rtl::TInitializeProc>(handle, path, "Initialize");
  const auto finalize = EntryPoint<rtl::TFinalizeProc>(handle, path, "Finalize");
  const auto table = EntryPoint<rtl::TGetPackageInfoTableProc>(handle, path, "GetPackageInfoTable");
  const auto registration = host == THostKind::Designer
                                ? EntryPoint<rtl::TRegisterProc>(handle, path, "Register")
                                : nullptr;
  package->FTable = table();
  initialize();
  package->FFinalize = finalize;
  if (registration != nullptr) {
    registration();
  }
  return package;
}

TLoadedPackage::TLoadedPackage(std::string path, TPackageInfo info, void* handle)
    : FPath(std::move(path)), FInfo(std::move(info)), FHandle(handle) {}

TLoadedPackage::~TLoadedPackage() {
  if (FFinalize != nullptr) {
    FFinalize();
  }
  dlclose(FHandle);
}

void* TLoadedPackage::Symbol(const char* name) const {
  return dlsym(FHandle, name);
}

}  // namespace loader
