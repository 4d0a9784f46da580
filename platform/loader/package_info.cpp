// package_info FILE: what a module file holds for its loader, read without loading it: its
// package information, description and version, and every resource with its kind and size.
#include <iostream>

#include "platform/loader/ModuleFile.h"
#include "platform/loader/PackageInfo.h"

namespace {

void PrintText(const loader::TModuleFile& file, const char* name) {
  if (const auto resource = file.FindResource(name)) {
    std::cout << name << ":\n" << resource->Data;
    if (!resource->Data.empty() && resource->Data.back() != '\n') {
      std::cout << '\n';
    }
  }
}

void PrintPackageInfo(const loader::TModuleFile& file) {
  const auto resource = file.FindResource("PACKAGEINFO");
  if (!resource) {
    std::cout << "not a package: no PACKAGEINFO\n";
    return;
  }
  const loader::TPackageInfo info = loader::ParsePackageInfo(resource->Data);
  std::cout << "flags: " << info.Flags
            << ((info.Flags & loader::pfDesignOnly) != 0 ? " design-only" : "")
            << ((info.Flags & loader::pfRunOnly) != 0 ? " run-only" : "") << '\n';
  std::cout << "requires:\n";
  for (const std::string& required : info.Requires) {
    std::cout << "  " << required << '\n';
  }
  std::cout << "contains:\n";
  for (const std::string& unit : info.Contains) {
    std::cout << "  " << unit << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: package_info FILE\n";
    return 2;
  }
  try {
    const loader::TModuleFile file(argv[1]);
    PrintPackageInfo(file);
    PrintText(file, "DESCRIPTION");
    PrintText(file, "VERSION");
    std::cout << "resources:\n";
    for (const loader::TStoredResource& resource : file.Resources()) {
      std::cout << "  " << resource.Name << "  " << loader::KindName(resource.Kind) << "  "
                << resource.Data.size() << " bytes\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "package_info: " << e.what() << '\n';
    return 1;
  }
}
