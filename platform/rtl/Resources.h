// Resources embedded into a module at build time (cmake/Resources.cmake): named byte blocks of a
// kind, looked up without regard to case. A module lists its tables in a TResourceModule; a
// loaded module registers it so that a registry such as the web layer's internal files can find a
// resource by name alone.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum class TResourceKind { RawData, Bitmap, IconGroup, Form, Version, PackageInfo, Text };

struct TResource {
  std::string_view Name;  // upper case
  TResourceKind Kind;
  std::span<const unsigned char> Data;

  std::string_view Text() const {
    return {reinterpret_cast<const char*>(Data.data()), Data.size()};
  }
};

class TResourceTable {
 public:
  constexpr explicit TResourceTable(std::span<const TResource> entries) : FEntries(entries) {}
  std::optional<TResource> Find(std::string_view name) const;
  std::span<const TResource> Entries() const { return FEntries; }

 private:
  std::span<const TResource> FEntries;
};

// The resources of one module (library or program): the tables of the rooms linked into it.
class TResourceModule {
 public:
  TResourceModule(std::string name, std::vector<const TResourceTable*> tables)
      : FName(std::move(name)), FTables(std::move(tables)) {}
  const std::string& GetName() const { return FName; }
  std::optional<TResource> Find(std::string_view name) const;

 private:
  std::string FName;
  std::vector<const TResourceTable*> FTables;
};

// The process's loaded modules, most recently registered first. Thread-safe.
void RegisterModule(const TResourceModule& module);
void UnregisterModule(const TResourceModule& module);
std::optional<TResource> FindResource(std::string_view name);

}  // namespace rtl

#pragma GCC visibility pop
