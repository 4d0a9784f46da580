// The server-wide registry of internal files: fixed URLs below /files/ answered with the bytes of
// an embedded resource. Forms and components add their pictures whenever they are created, from
// any session's thread, so every operation is thread-safe and adding a pair again changes nothing.
#pragma once
#pragma GCC visibility push(default)

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Resources.h"

namespace web {

class TIWServerInternalFiles {
 public:
  TIWServerInternalFiles() = default;
  TIWServerInternalFiles(const TIWServerInternalFiles&) = delete;
  TIWServerInternalFiles& operator=(const TIWServerInternalFiles&) = delete;

  // Answers `url` with the resource `resourceName`, found without regard to case among the
  // process's registered resource modules. Raises EWebError when the URL is not a plain path below
  // "/files/" (no "..", query, fragment or backslash), when no module holds the resource, or when
  // the URL already answers with another resource; the registry is then unchanged.
  void Add(std::string_view resourceName, std::string_view url);

  // The resource that answers `url`; nullopt when nothing registered it or its module is gone.
  std::optional<rtl::TResource> Find(std::string_view url) const;
  bool IsRegistered(std::string_view url) const;
  size_t Count() const;

 private:
  mutable std::mutex FLock;
  std::unordered_map<std::string, std::string> FFiles;  // URL -> upper-case resource name
};

// The registry of this server process.
extern TIWServerInternalFiles gInternalFiles;

// The content type a file's extension stands for ("image/gif" for ".gif");
// "application/octet-stream" when unknown.
std::string_view ContentTypeOf(std::string_view path);

}  // namespace web

#pragma GCC visibility pop
