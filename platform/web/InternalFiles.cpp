// The registry of internal files.
#include "platform/web/InternalFiles.h"

#include "platform/rtl/Strings.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

constexpr std::string_view kFilesPrefix = "/files/";

bool IsPlainFilesPath(std::string_view url) {
  if (url.substr(0, kFilesPrefix.size()) != kFilesPrefix || url.size() == kFilesPrefix.size()) {
    return false;
  }
  if (url.find_first_of("?#\\%") != std::string_view::npos || url.find("//") != url.npos) {
    return false;
  }
  for (size_t start = 1; start < url.size();) {
    const size_t end = std::min(url.find('/', start), url.size());
    const std::string_view segment = url.substr(start, end - start);
    if (segment == "." || segment == "..") {
      return false;
    }
    start = end + 1;
  }
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

TIWServerInternalFiles gInternalFiles;

void TIWServerInternalFiles::Add(std::string_view resourceName, std::string_view url) {
  if (!IsPlainFilesPath(url)) {
    throw EWebError("Internal file URL \"" + std::string(url) +
                    "\" must be a plain path below /files/");
  }
  if (!rtl::FindResource(resourceName)) {
    throw EWebError("Resource " + std::string(resourceName) + " for " + std::string(url) +
                    " is not in any registered module");
  }
  std::string name = rtl::UpperCase(resourceName);
  std::lock_guard lock(FLock);
  const auto [it, added] = FFiles.emplace(std::string(url), name);
  if (!added && it->second != name) {
    throw EWebError("Internal file " + std::string(url) + " already answers with resource " +
                    it->second);
  }
}

std::optional<rtl::TResource> TIWServerInternalFiles::Find(std::string_view url) const {
  std::string name;
  {
    std::lock_guard lock(FLock);
    const auto it = FFiles.find(std::string(url));
    if (it == FFiles.end()) {
      return std::nullopt;
    }
    name = it->second;
  }
  return rtl::FindResource(name);
}

bool TIWServerInternalFiles::IsRegistered(std::string_view url) const {
  std::lock_guard lock(FLock);
  return FFiles.count(std::string(url)) != 0;
}

size_t TIWServerInternalFiles::Count() const {
  std::lock_guard lock(FLock);
  return FFiles.size();
}

std::string_view ContentTypeOf(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".gif", "image/gif"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
  };
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
    const std::string extension = rtl::LowerCase(path.substr(dot));
    for (const auto& [suffix, type] : kTypes) {
      if (extension == suffix) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

}  // namespace web
