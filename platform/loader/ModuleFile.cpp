// Reading sections of an ELF file with plain reads, so that a damaged or foreign file is an
// error and never a crash.
#include "platform/loader/ModuleFile.h"

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Strings.h"

namespace loader {
namespace {

constexpr std::string_view kResourceSection = "iwsec_resources";
constexpr std::string_view kRecordTag = "IWRS";
constexpr uint64_t kRecordHeader = 16;
constexpr uint64_t kLastKind = static_cast<uint64_t>(rtl::TResourceKind::Text);

uint64_t Padded(uint64_t length) {
  return (length + 7) / 8 * 8;
}

uint32_t Le32(const std::string& bytes, uint64_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<uint64_t>(i)]);
  }
  return value;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> SplitPath(const std::string& list, const std::string& origin) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) {
      end = list.size();
    }
    std::string folder = list.substr(start, end - start);
    for (const char* token : {"${ORIGIN}", "$ORIGIN"}) {
      for (size_t at = folder.find(token); at != std::string::npos; at = folder.find(token)) {
        folder.replace(at, std::strlen(token), origin);
      }
    }
    if (!folder.empty()) {
      folders.push_back(std::move(folder));
    }
    start = end + 1;
  }
  return folders;
}

}  // namespace

const char* KindName(rtl::TResourceKind kind) {
  switch (kind) {
    case rtl::TResourceKind::RawData:
      return "RawData";
    case rtl::TResourceKind::Bitmap:
      return "Bitmap";
    case rtl::TResourceKind::IconGroup:
      return "IconGroup";
    case rtl::TResourceKind::Form:
      return "Form";
    case rtl::TResourceKind::Version:
      return "Version";
    case rtl::TResourceKind::PackageInfo:
      return "PackageInfo";
    case rtl::TResourceKind::Text:
      return "Text";
  }
  return "unknown";
}

TModuleFile::TModuleFile(std::string path) : FPath(std::move(path)) {
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(FPath, error);
  if (error) {
    Fail("cannot be read");
  }
  if (length < sizeof(Elf64_Ehdr)) {
    Fail("is not a 64-bit little-endian ELF file");
  }
  const std::string header = ReadBytes(0, sizeof(Elf64_Ehdr));
  Elf64_Ehdr ehdr;
  std::memcpy(&ehdr, header.data(), sizeof ehdr);
  if (std::memcmp(ehdr.e_ident, ELFMAG, SELFMAG) != 0 || ehdr.e_ident[EI_CLASS] != ELFCLASS64 ||
      ehdr.e_ident[EI_DATA] != ELFDATA2LSB) {
    Fail("is not a 64-bit little-endian ELF file");
  }
  if (ehdr.e_shentsize != sizeof(Elf64_Shdr) || ehdr.e_shnum == 0 ||
      ehdr.e_shstrndx >= ehdr.e_shnum) {
    Fail("has no readable section headers");
  }
  const std::string table = ReadBytes(ehdr.e_shoff, uint64_t{ehdr.e_shnum} * sizeof(Elf64_Shdr));
  std::vector<Elf64_Shdr> headers(ehdr.e_shnum);
  std::memcpy(headers.data(), table.data(), table.size());
  const Elf64_Shdr& names = headers[ehdr.e_shstrndx];
  const std::string nameBytes = ReadBytes(names.sh_offset, names.sh_size);
  for (const Elf64_Shdr& shdr : headers) {
    if (shdr.sh_name >= nameBytes.size()) {
      Fail("has a section without a name");
    }
    FSections.push_back({std::string(nameBytes.c_str() + shdr.sh_name), shdr.sh_type,
                         shdr.sh_offset, shdr.sh_size, shdr.sh_link});
  }
}

std::vector<TStoredResource> TModuleFile::Resources() const {
  const TSection* section = SectionNamed(kResourceSection);
  if (section == nullptr || section->Type == SHT_NOBITS) {
    return {};
  }
  const std::string bytes = ReadBytes(section->Offset, section->Size);
  std::vector<TStoredResource> resources;
  uint64_t at = 0;
  while (at + 8 <= bytes.size()) {
    if (bytes.compare(at, 8, std::string(8, '\0')) == 0) {
      at += 8;  // alignment between the records of two sources
      continue;
    }
    if (at + kRecordHeader > bytes.size() || bytes.compare(at, 4, kRecordTag) != 0) {
      Fail("has a damaged resource section at offset " + std::to_string(at));
    }
    const uint64_t kind = Le32(bytes, at + 4);
    const uint64_t nameLength = Le32(bytes, at + 8);
    const uint64_t dataLength = Le32(bytes, at + 12);
    const uint64_t data = at + kRecordHeader + Padded(nameLength);
    if (kind > kLastKind || data + dataLength > bytes.size()) {
      Fail("has a damaged resource record at offset " + std::to_string(at));
    }
    resources.push_back({bytes.substr(at + kRecordHeader, nameLength),
                         static_cast<rtl::TResourceKind>(kind), bytes.substr(data, dataLength)});
    at = data + Padded(dataLength);
  }
  return resources;
}

std::optional<TStoredResource> TModuleFile::FindResource(std::string_view name) const {
  for (TStoredResource& resource : Resources()) {
    if (rtl::SameText(resource.Name, name)) {
      return std::move(resource);
    }
  }
  return std::nullopt;
}

TModuleFile::TRunPath TModuleFile::RunPath() const {
  const TSection* dynamic = SectionNamed(".dynamic");
  if (dynamic == nullptr || dynamic->Link >= FSections.size()) {
    return {};
  }
  const TSection& strings = FSections[dynamic->Link];
  const std::string entries = ReadBytes(dynamic->Offset, dynamic->Size);
  const std::string text = ReadBytes(strings.Offset, strings.Size);
  std::optional<uint64_t> runPath;
  std::optional<uint64_t> rPath;
  for (size_t at = 0; at + sizeof(Elf64_Dyn) <= entries.size(); at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn entry;
    std::memcpy(&entry, entries.data() + at, sizeof entry);
    if (entry.d_tag == DT_NULL) {
      break;
    }
    if (entry.d_tag == DT_RUNPATH) {
      runPath = entry.d_un.d_val;
    } else if (entry.d_tag == DT_RPATH) {
      rPath = entry.d_un.d_val;
    }
  }
  const auto folders = [&](std::optional<uint64_t> at) {
    return at && *at < text.size() ? SplitPath(std::string(text.c_str() + *at), FolderOf(FPath))
                                   : std::vector<std::string>();
  };
  return runPath ? TRunPath{{}, folders(runPath)} : TRunPath{folders(rPath), {}};
}

const TModuleFile::TSection* TModuleFile::SectionNamed(std::string_view name) const {
  for (const TSection& section : FSections) {
    if (section.Name == name) {
      return &section;
    }
  }
  return nullptr;
}

std::string TModuleFile::ReadBytes(uint64_t offset, uint64_t size) const {
  std::ifstream in(FPath, std::ios::binary);
  if (!in) {
    Fail("cannot be read");
  }
  in.seekg(0, std::ios::end);
  const auto length = static_cast<uint64_t>(in.tellg());
  if (offset > length || size > length - offset) {
    Fail("is shorter than its headers say");
  }
  std::string bytes(size, '\0');
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (!in) {
    Fail("cannot be read");
  }
  return bytes;
}

void TModuleFile::Fail(const std::string& what) const {
  throw ELoadError("The module " + FPath + " " + what);
}

}  // namespace loader
