// The dynamic linker's cache of library names (/etc/ld.so.cache, written by ldconfig), read the
// way the linker reads it, so that a required package found through the cache is not refused.
// Only glibc's current layout ("glibc-ld.so.cache1.1") is read; a cache that is missing, of
// another layout or damaged in any way finds nothing, as the linker then goes on without it.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <string_view>

namespace loader {

inline constexpr const char* kLibraryCacheFile = "/etc/ld.so.cache";

// The path the cache `bytes` gives for the library file name `name`, for this process's kind of
// library (the cache also lists other architectures'); empty when it gives none. Entries meant
// only for particular processors (glibc-hwcaps variants) are left out.
std::string FindInLibraryCache(std::string_view bytes, std::string_view name);

// The same, from the cache file at `path`; empty when it cannot be read.
std::string FindInLibraryCacheFile(const std::string& path, std::string_view name);

}  // namespace loader

#pragma GCC visibility pop
