// The PE resource reader: IMAGE_DOS_HEADER, the PE signature, IMAGE_FILE_HEADER, the
// optional header's data directory 2 (PE32 or PE32+), the section table to turn relative
// virtual addresses into file offsets, then IMAGE_RESOURCE_DIRECTORY, its entries and
// IMAGE_RESOURCE_DATA_ENTRY records, as the PE/COFF format lays them out.
#include "platform/kernel32/pe_resources.h"

#include <algorithm>
#include <set>

#include "platform/core/little_endian.h"

namespace lockstep::platform {
namespace {

constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kNewHeaderOffsetAt = 0x3C;  // e_lfanew
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr int kLevels = 3;  // type, name, language

struct Section {
  uint64_t virtualAddress;
  uint64_t virtualSize;
  uint64_t rawSize;
  uint64_t rawOffset;
};

class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  PeResourceSection Read() {
    PeResourceSection result;
    result.ok = ReadHeaders() && ReadTree(result.resources);
    if (!result.ok) {
      result.error = error_;
      result.resources.clear();
    }
    return result;
  }

 private:
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  // True when [offset, offset + length) lies inside the file.
  bool InFile(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  uint16_t U16(uint64_t at) const { return ReadLittle16(bytes_ + at); }
  uint32_t U32(uint64_t at) const { return ReadLittle32(bytes_ + at); }

  bool ReadHeaders() {
    if (!InFile(0, kDosHeaderSize) || bytes_[0] != 'M' || bytes_[1] != 'Z')
      return Fail("not a Windows program or library (no MZ header)");
    const uint64_t peHeader = U32(kNewHeaderOffsetAt);
    if (!InFile(peHeader, 4 + kFileHeaderSize)) return Fail("the PE header lies past the end of the file");
    if (U32(peHeader) != 0x00004550u) return Fail("no PE signature where the MZ header points");
    const uint64_t fileHeader = peHeader + 4;
    const uint32_t sectionCount = U16(fileHeader + 2);
    const uint32_t optionalSize = U16(fileHeader + 16);
    const uint64_t optional = fileHeader + kFileHeaderSize;
    if (!InFile(optional, optionalSize)) return Fail("the optional header runs past the end of the file");

    // The data directories follow the optional header's fixed fields, whose length
    // depends on PE32 or PE32+.
    if (optionalSize < 2) return Fail("the optional header is too short");
    const uint16_t magic = U16(optional);
    uint32_t countAt = 0;
    if (magic == kPe32Magic) {
      countAt = 92;
    } else if (magic == kPe32PlusMagic) {
      countAt = 108;
    } else {
      return Fail("the optional header is neither PE32 nor PE32+");
    }
    if (optionalSize < countAt + 4) return Fail("the optional header is too short for its data directories");
    const uint64_t directoryCount = U32(optional + countAt);
    const uint64_t directories = optional + countAt + 4;
    if (directoryCount > (optionalSize - countAt - 4) / 8)
      return Fail("the data directories run past the optional header");
    if (directoryCount > kResourceDirectoryIndex) {
      resourceRva_ = U32(directories + 8 * kResourceDirectoryIndex);
      resourceSize_ = U32(directories + 8 * kResourceDirectoryIndex + 4);
    }

    const uint64_t table = optional + optionalSize;
    if (!InFile(table, uint64_t{sectionCount} * kSectionHeaderSize))
      return Fail("the section table runs past the end of the file");
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const uint64_t at = table + uint64_t{i} * kSectionHeaderSize;
      sections_.push_back(Section{U32(at + 12), U32(at + 8), U32(at + 16), U32(at + 20)});
    }
    return true;
  }

  // The bytes of a section that the file holds: its data in the file, no further than its
  // size in memory (what lies past that, its zero-filled tail, is not read).
  static uint64_t Span(const Section& section) {
    return section.virtualSize != 0 && section.virtualSize < section.rawSize ? section.virtualSize : section.rawSize;
  }

  // The file offset of the length bytes at rva, which lie in one section's data in the
  // file, and how many bytes of that section follow it there; false (with why) when they
  // do not lie so.
  bool Map(uint64_t rva, uint64_t length, uint64_t& offset, uint64_t& available, const char* what) {
    for (const Section& section : sections_) {
      const uint64_t span = Span(section);
      if (rva < section.virtualAddress || rva - section.virtualAddress >= span) continue;
      const uint64_t into = rva - section.virtualAddress;
      if (length > span - into) return Fail(std::string(what) + " runs past the end of its section");
      offset = section.rawOffset + into;
      if (!InFile(offset, length)) return Fail(std::string(what) + " runs past the end of the file");
      available = std::min<uint64_t>(span - into, size_ - offset);
      return true;
    }
    return Fail(std::string(what) + " lies in no section of the file");
  }

  bool ReadTree(std::vector<PeResource>& out) {
    if (resourceRva_ == 0 || resourceSize_ == 0) return true;  // no resources
    // The resource section: directory offsets count from its start and stay inside it.
    uint64_t start = 0, available = 0;
    if (!Map(resourceRva_, kDirectoryHeaderSize, start, available, "the resource directory")) return false;
    resourceStart_ = start;
    resourceLength_ = std::min(available, resourceSize_);
    PeResource path;
    return ReadDirectory(0, 0, path, out);
  }

  bool InResources(uint64_t offset, uint64_t length) const {
    return offset <= resourceLength_ && length <= resourceLength_ - offset;
  }

  bool ReadName(uint64_t offset, std::u16string& text) {
    if (!InResources(offset, 2)) return Fail("a resource name lies outside the resource section");
    const uint64_t count = U16(resourceStart_ + offset);
    if (!InResources(offset + 2, count * 2)) return Fail("a resource name runs past the resource section");
    text.clear();
    for (uint64_t i = 0; i < count; ++i) text += static_cast<char16_t>(U16(resourceStart_ + offset + 2 + 2 * i));
    return true;
  }

  bool ReadDirectory(uint64_t offset, int level, PeResource& path, std::vector<PeResource>& out) {
    if (!InResources(offset, kDirectoryHeaderSize))
      return Fail("a resource directory lies outside the resource section");
    if (!visited_.insert(offset).second) return Fail("a resource directory is reached twice (a loop in the tree)");
    const uint64_t at = resourceStart_ + offset;
    const uint64_t entries = uint64_t{U16(at + 12)} + U16(at + 14);  // named, then numbered
    if (!InResources(offset + kDirectoryHeaderSize, entries * kDirectoryEntrySize)) {
      return Fail("a resource directory's entries run past the resource section");
    }
    for (uint64_t i = 0; i < entries; ++i) {
      const uint64_t entry = at + kDirectoryHeaderSize + i * kDirectoryEntrySize;
      const uint32_t name = U32(entry);
      const uint32_t target = U32(entry + 4);
      PeResourceId id;
      if (name & kHighBit) {
        if (!ReadName(name & ~kHighBit, id.text)) return false;
      } else if (name > 0xFFFF) {
        return Fail("a resource id is larger than 16 bits");
      } else {
        id.isInteger = true;
        id.integer = static_cast<uint16_t>(name);
      }
      const bool isDirectory = (target & kHighBit) != 0;
      if (level < kLevels - 1) {
        if (!isDirectory) return Fail("a resource type or name leads to data instead of a directory");
        (level == 0 ? path.type : path.name) = id;
        if (!ReadDirectory(target & ~kHighBit, level + 1, path, out)) return false;
        continue;
      }
      if (isDirectory) return Fail("a resource language leads to a directory instead of data");
      if (!id.isInteger) return Fail("a resource language is named by a text");
      path.language = id.integer;
      if (!ReadData(target, path, out)) return false;
    }
    return true;
  }

  bool ReadData(uint64_t offset, PeResource& path, std::vector<PeResource>& out) {
    if (!InResources(offset, kDataEntrySize)) return Fail("a resource data entry lies outside the resource section");
    const uint64_t at = resourceStart_ + offset;
    const uint64_t rva = U32(at);
    const uint64_t size = U32(at + 4);
    uint64_t fileOffset = 0, available = 0;
    if (size != 0 && !Map(rva, size, fileOffset, available, "a resource's data")) return false;
    // Resources are separate runs of bytes of the file: more of them than the file holds
    // is a file that points many entries at the same bytes.
    total_ += size;
    if (total_ > size_) return Fail("the resources add up to more bytes than the file holds");
    path.codePage = U32(at + 8);
    path.offset = static_cast<size_t>(fileOffset);
    path.size = static_cast<size_t>(size);
    out.push_back(path);
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  std::string error_;
  std::vector<Section> sections_;
  uint64_t resourceRva_ = 0;
  uint64_t resourceSize_ = 0;
  uint64_t resourceStart_ = 0;
  uint64_t resourceLength_ = 0;
  std::set<uint64_t> visited_;
  uint64_t total_ = 0;
};

}  // namespace

PeResourceSection ReadPeResources(const uint8_t* bytes, size_t size) {
  if (!bytes) size = 0;
  return Reader(bytes, size).Read();
}

}  // namespace lockstep::platform
