// Reading glibc's library cache: a header, a table of fixed-size entries and the strings they
// point into. Every count and offset is checked against the bytes before it is used, so a damaged
// file finds nothing instead of reading past its end.
#include "platform/loader/LibraryCache.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace loader {
namespace {

static_assert(std::endian::native == std::endian::little, "the cache is read as little-endian");

// The header: magic and version (20 bytes), entry count, strings' length, endianness flag,
// padding, extension offset and unused words.
constexpr std::string_view kMagic = "glibc-ld.so.cache1.1";
constexpr size_t kCountAt = 20;
constexpr size_t kEndiannessAt = 28;
constexpr size_t kHeaderSize = 48;
// An entry: kind flags, name offset, path offset, an unused word, processor capabilities.
constexpr size_t kEntrySize = 24;
constexpr size_t kNameAt = 4;
constexpr size_t kPathAt = 8;
constexpr size_t kCapabilitiesAt = 16;

// The endianness flag: older writers leave it unset.
constexpr uint8_t kEndiannessUnset = 0;
constexpr uint8_t kLittleEndian = 2;

// An ELF library for glibc (3) of this architecture's 64-bit kind, the one kind the linker of
// this process takes from the cache.
#if defined(__x86_64__)
constexpr int32_t kOwnKind = 0x0303;
#elif defined(__aarch64__)
constexpr int32_t kOwnKind = 0x0a03;
#else
#error "the library cache's entry kind for this architecture is not known"
#endif

template <class T>
T ValueAt(std::string_view bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The NUL-terminated string at `offset` (offsets count from the start of the file).
std::optional<std::string_view> StringAt(std::string_view bytes, uint32_t offset) {
  if (offset >= bytes.size()) {
    return std::nullopt;
  }
  const size_t end = bytes.find('\0', offset);
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  return bytes.substr(offset, end - offset);
}

}  // namespace

std::string FindInLibraryCache(std::string_view bytes, std::string_view name) {
  if (bytes.size() < kHeaderSize || !bytes.starts_with(kMagic)) {
    return {};
  }
  const auto endianness = ValueAt<uint8_t>(bytes, kEndiannessAt);
  if (endianness != kEndiannessUnset && endianness != kLittleEndian) {
    return {};
  }
  const auto count = ValueAt<uint32_t>(bytes, kCountAt);
  if (count > (bytes.size() - kHeaderSize) / kEntrySize) {
    return {};
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeaderSize + i * kEntrySize;
    if (ValueAt<int32_t>(bytes, entry) != kOwnKind ||
        ValueAt<uint64_t>(bytes, entry + kCapabilitiesAt) != 0) {
      continue;
    }
    if (StringAt(bytes, ValueAt<uint32_t>(bytes, entry + kNameAt)) != name) {
      continue;
    }
    if (const auto path = StringAt(bytes, ValueAt<uint32_t>(bytes, entry + kPathAt))) {
      return std::string(*path);
    }
  }
  return {};
}

std::string FindInLibraryCacheFile(const std::string& path, std::string_view name) {
  std::ifstream in(path, std::ios::binary);
  // Inserting the file's buffer stops at a read error (a folder, say) instead of raising it.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return FindInLibraryCache(bytes.view(), name);
}

}  // namespace loader
