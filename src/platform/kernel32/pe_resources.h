// The resources inside a Windows program or library file (the PE format), read as data:
// the file's headers lead to its resource section, whose three-level directory (type,
// name, language) leads to each resource's bytes. Nothing in the file is mapped or run.
//
// A pure function over the file's bytes. Every offset, count and size the file states is
// checked against the file before it is followed, so a truncated or lying file is
// refused with a reason and never read out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::platform {

// A resource type or name as the file stores it: an integer id, or a text (UTF-16).
struct PeResourceId {
  bool isInteger = false;
  uint16_t integer = 0;
  std::u16string text;
};

struct PeResource {
  PeResourceId type;
  PeResourceId name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  // Where the resource's bytes are in the file: offset + size <= the file's size.
  size_t offset = 0;
  size_t size = 0;
};

struct PeResourceSection {
  bool ok = false;
  std::string error;                  // why the file was refused (ok false)
  std::vector<PeResource> resources;  // in directory order (ok true); none for a file without
};

// Reads the resource directory of a PE32 or PE32+ file. A file without a resource section
// is ok with no resources. Refused: anything that is not a PE file, headers or a section
// table that run past the end of the file, a directory, name or data entry outside the
// resource section, a directory reached twice (a loop), a tree deeper or shallower than
// type, name and language, a resource whose bytes run past the end of their section, and
// resources whose sizes add up to more than the file holds.
PeResourceSection ReadPeResources(const uint8_t* bytes, size_t size);

}  // namespace lockstep::platform
