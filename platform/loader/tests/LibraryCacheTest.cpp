// The library cache as the linker reads it: its own architecture's entries, none from a damaged
// or foreign cache, and a required package found through it where no folder holds it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/loader/LibraryCache.h"
#include "platform/loader/Loader.h"

namespace loader::tests {
namespace {

constexpr int32_t kX86_64 = 0x0303;
constexpr int32_t kI386 = 0x0003;
constexpr uint64_t kHaswellVariant = uint64_t{1} << 62;

template <class T>
void PutAt(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A cache as ldconfig writes it: header, entries, then the strings they point at (offsets from
// the start of the file).
std::string CacheOf(
    const std::vector<std::tuple<int32_t, std::string, std::string, uint64_t>>& entries) {
  constexpr size_t kHeaderSize = 48;
  constexpr size_t kEntrySize = 24;
  std::string bytes(kHeaderSize + entries.size() * kEntrySize, '\0');
  std::memcpy(bytes.data(), "glibc-ld.so.cache1.1", 20);
  PutAt(bytes, 20, static_cast<uint32_t>(entries.size()));
  PutAt(bytes, 28, uint8_t{2});  // little-endian
  size_t at = kHeaderSize;
  for (const auto& [kind, name, path, capabilities] : entries) {
    PutAt(bytes, at, kind);
    PutAt(bytes, at + 4, static_cast<uint32_t>(bytes.size()));
    bytes += name + '\0';
    PutAt(bytes, at + 8, static_cast<uint32_t>(bytes.size()));
    bytes += path + '\0';
    PutAt(bytes, at + 16, capabilities);
    at += kEntrySize;
  }
  PutAt(bytes, 24, static_cast<uint32_t>(bytes.size() - at));
  return bytes;
}

// Two architectures' libz, then a variant for some processors only, as a real cache lists them.
std::string SampleCache() {
  return CacheOf(
      {{kI386, "libz.so.1", "/usr/lib/i386-linux-gnu/libz.so.1", 0},
       {kX86_64, "libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1", 0},
       {kX86_64, "libfast.so.2", "/usr/lib/glibc-hwcaps/x86-64-v3/libfast.so.2", kHaswellVariant},
       {kI386, "libold.so.3", "/usr/lib/i386-linux-gnu/libold.so.3", 0}});
}

struct Lookup {
  const char* Name;
  std::function<void(std::string&)> Change;  // applied to the sample cache
  const char* File;
  const char* Found;
};

class LibraryCache : public ::testing::TestWithParam<Lookup> {};

TEST_P(LibraryCache, GivesItsOwnArchitecturesPathOrNothing) {
  const Lookup& row = GetParam();
  std::string bytes = SampleCache();
  row.Change(bytes);
  EXPECT_EQ(FindInLibraryCache(bytes, row.File), row.Found);
}

const auto kAsWritten = [](std::string&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryCache,
    ::testing::Values(
        Lookup{"OwnArchitecture", kAsWritten, "libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"},
        Lookup{"OnlyAnotherArchitectures", kAsWritten, "libold.so.3", ""},
        Lookup{"OnlyAProcessorVariant", kAsWritten, "libfast.so.2", ""},
        Lookup{"NotListed", kAsWritten, "libnone.so", ""},
        Lookup{"NamePrefixIsNotTheName", kAsWritten, "libz.so", ""},
        Lookup{"EndiannessLeftUnset", [](std::string& b) { b[28] = 0; }, "libz.so.1",
               "/usr/lib/x86_64-linux-gnu/libz.so.1"},
        Lookup{"BigEndian", [](std::string& b) { b[28] = 3; }, "libz.so.1", ""},
        Lookup{"OlderLayout", [](std::string& b) { b.replace(0, 11, "ld.so-1.7.0"); }, "libz.so.1",
               ""},
        Lookup{"Empty", [](std::string& b) { b.clear(); }, "libz.so.1", ""},
        Lookup{"HeaderCut", [](std::string& b) { b.resize(40); }, "libz.so.1", ""},
        Lookup{"MoreEntriesThanTheFileHolds",
               [](std::string& b) { PutAt(b, 20, uint32_t{0xFFFFFFFF}); }, "libz.so.1", ""},
        Lookup{"NameOffsetPastTheEnd",
               [](std::string& b) { PutAt(b, 48 + 24 + 4, uint32_t{0xFFFFFFF0}); }, "libz.so.1",
               ""},
        Lookup{"PathOffsetPastTheEnd",
               [](std::string& b) { PutAt(b, 48 + 24 + 8, static_cast<uint32_t>(b.size())); },
               "libz.so.1", ""},
        Lookup{"PathWithoutItsEnd",
               [](std::string& b) {
                 PutAt(b, 48 + 24 + 8, static_cast<uint32_t>(b.size()));
                 b += "/usr/lib/libz.so.1";
               },
               "libz.so.1", ""}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(LibraryCacheCut, AnyPrefixOfACacheGivesTheRightPathOrNothing) {
  const std::string bytes = SampleCache();
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string found = FindInLibraryCache(bytes.substr(0, length), "libz.so.1");
    EXPECT_TRUE(found.empty() || found == "/usr/lib/x86_64-linux-gnu/libz.so.1")
        << length << ": " << found;
  }
}

TEST(LibraryCacheFile, TheSystemsCacheListsTheCLibraryAndAMissingOneNothing) {
  if (!std::filesystem::exists(kLibraryCacheFile)) {
    GTEST_SKIP() << "this system has no " << kLibraryCacheFile;
  }
  const std::string libc = FindInLibraryCacheFile(kLibraryCacheFile, "libc.so.6");
  EXPECT_TRUE(libc.ends_with("/libc.so.6")) << libc;
  EXPECT_TRUE(std::filesystem::is_regular_file(libc)) << libc;
  EXPECT_EQ(FindInLibraryCacheFile("/nonexistent/ld.so.cache", "libc.so.6"), "");
  EXPECT_EQ(FindInLibraryCacheFile("/", "libc.so.6"), "") << "a folder";
}

// A library that no folder of the search holds, listed in a cache of the test's own.
class CachedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/loader-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FFolder = pattern;
    FLibrary = FFolder / "libiwsec_cached.so";
    std::filesystem::copy_file(FIXTURE_ORPHAN, FLibrary);
    FCache = (FFolder / "ld.so.cache").string();
    std::ofstream(FCache, std::ios::binary)
        << CacheOf({{kX86_64, "libiwsec_cached.so", FLibrary.string(), 0}});
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::filesystem::path FFolder;
  std::filesystem::path FLibrary;
  std::string FCache;
};

TEST_F(CachedPackage, IsFoundThroughTheCacheWhileItsFileIsThere) {
  const TModuleFile user(FIXTURE_USER);
  EXPECT_EQ(FindRequiredPackage("libiwsec_cached.so", user, FCache), FLibrary.string());
  EXPECT_EQ(FindRequiredPackage("libiwsec_cached.so", user, FCache + ".missing"), "");
  std::filesystem::remove(FLibrary);
  EXPECT_EQ(FindRequiredPackage("libiwsec_cached.so", user, FCache), "") << "a stale entry";
}

}  // namespace
}  // namespace loader::tests
