// Parsing a package's PACKAGEINFO text.
#include "platform/loader/PackageInfo.h"

#include <charconv>

#include "platform/loader/ModuleFile.h"

namespace loader {
namespace {

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

unsigned ParseFlags(std::string_view value, int line) {
  unsigned flags = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), flags);
  if (error != std::errc() || end != value.data() + value.size() ||
      (flags & ~unsigned{pfRunOnly | pfDesignOnly}) != 0) {
    throw ELoadError("PACKAGEINFO line " + std::to_string(line) + ": flags must be 0 to 3, not " +
                     std::string(value));
  }
  return flags;
}

}  // namespace

TPackageInfo ParsePackageInfo(std::string_view text) {
  TPackageInfo info;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t end = text.find('\n');
    const std::string_view entry = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (entry.empty() || entry.front() == '#') {
      continue;
    }
    const size_t blank = entry.find_first_of(" \t");
    const std::string_view key = entry.substr(0, blank);
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : Trimmed(entry.substr(blank));
    if (value.empty()) {
      throw ELoadError("PACKAGEINFO line " + std::to_string(line) + ": " + std::string(key) +
                       " needs a value");
    }
    if (key == "Flags") {
      info.Flags = ParseFlags(value, line);
    } else if (key == "Requires") {
      info.Requires.emplace_back(value);
    } else if (key == "Contains") {
      info.Contains.emplace_back(value);
    } else {
      throw ELoadError("PACKAGEINFO line " + std::to_string(line) + ": unknown entry " +
                       std::string(key));
    }
  }
  return info;
}

TPackageInfo ReadPackageInfo(const std::string& path) {
  const std::optional<TStoredResource> resource = TModuleFile(path).FindResource("PACKAGEINFO");
  if (!resource || resource->Kind != rtl::TResourceKind::PackageInfo) {
    throw ELoadError("The module " + path + " is not a package: it has no PACKAGEINFO");
  }
  return ParsePackageInfo(resource->Data);
}

}  // namespace loader
