// Feeds arbitrary bytes to the library cache reader as a cache. It may find nothing; a path it
// finds must be one the bytes hold, ended by a NUL. A crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/loader/LibraryCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"libz.so.1", "libc.so.6"}) {
    const std::string found = loader::FindInLibraryCache(bytes, name);
    if (!found.empty() && bytes.find(found + '\0') == std::string_view::npos) {
      std::abort();
    }
  }
  return 0;
}
