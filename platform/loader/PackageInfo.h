// A package's description of itself, stored as its PACKAGEINFO resource: flags, the packages it
// requires (file names of shared libraries, in the order stored) and the units it contains.
//
// The text has one entry a line: "Flags N", "Requires FILE", "Contains UNIT"; blank lines and
// lines starting with '#' are ignored.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>
#include <vector>

namespace loader {

enum TPackageFlag : unsigned {
  pfRunOnly = 1,     // never loaded by a designer
  pfDesignOnly = 2,  // never loaded by an application
};

struct TPackageInfo {
  unsigned Flags = 0;
  std::vector<std::string> Requires;
  std::vector<std::string> Contains;
};

// Raises ELoadError naming the line of a malformed entry.
TPackageInfo ParsePackageInfo(std::string_view text);

// The PACKAGEINFO of a module file, read without loading it; raises ELoadError when the file
// has none.
TPackageInfo ReadPackageInfo(const std::string& path);

}  // namespace loader

#pragma GCC visibility pop
