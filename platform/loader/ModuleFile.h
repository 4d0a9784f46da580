// A module file (ELF shared library or program) read without loading it: the resources stored
// in its iwsec_resources section (cmake/EmbedResources.cmake writes them) and the folders its
// dynamic section names for finding the libraries it needs.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"

namespace loader {

// A module that cannot be read, is not a package, or whose packages cannot be found or loaded.
class ELoadError : public rtl::Exception {
  using Exception::Exception;
};

struct TStoredResource {
  std::string Name;  // upper case
  rtl::TResourceKind Kind;
  std::string Data;
};

class TModuleFile {
 public:
  // Reads the file's section headers; raises ELoadError naming the file when it cannot be read
  // or is not a 64-bit little-endian ELF file.
  explicit TModuleFile(std::string path);

  const std::string& Path() const { return FPath; }

  // Every resource in the order stored; none when the file has no resource section. Raises
  // ELoadError for a damaged section.
  std::vector<TStoredResource> Resources() const;
  // The resource of that name, without regard to case.
  std::optional<TStoredResource> FindResource(std::string_view name) const;
  // The folders the file names for finding the libraries it needs, $ORIGIN replaced by the
  // file's folder. The dynamic linker searches DT_RPATH's before LD_LIBRARY_PATH, and only when
  // the file has no DT_RUNPATH, whose folders it searches after LD_LIBRARY_PATH.
  struct TRunPath {
    std::vector<std::string> BeforeLibraryPath;  // DT_RPATH
    std::vector<std::string> AfterLibraryPath;   // DT_RUNPATH
  };
  TRunPath RunPath() const;

 private:
  struct TSection {
    std::string Name;
    uint32_t Type;
    uint64_t Offset;
    uint64_t Size;
    uint32_t Link;
  };

  const TSection* SectionNamed(std::string_view name) const;
  std::string ReadBytes(uint64_t offset, uint64_t size) const;
  [[noreturn]] void Fail(const std::string& what) const;

  std::string FPath;
  std::vector<TSection> FSections;
};

// The name of a resource kind as the tools print it ("RawData", "PackageInfo", ...).
const char* KindName(rtl::TResourceKind kind);

}  // namespace loader

#pragma GCC visibility pop
