// Fuzzes the resource reader of LoadLibraryA with whatever bytes a library file may hold.
// Beyond not reading out of bounds (every resource's bytes are read here, under
// AddressSanitizer), a file that reads must name resources inside itself whose sizes add
// up to no more than it holds, and a refused one must say why and name none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel32/pe_resources.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "resource_library_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lockstep::platform::PeResourceSection section = lockstep::platform::ReadPeResources(data, size);
  if (!section.ok) {
    if (section.error.empty()) Fail("a refused file without a reason");
    if (!section.resources.empty()) Fail("a refused file with resources");
    return 0;
  }
  if (!section.error.empty()) Fail("a file read with an error");
  size_t total = 0;
  volatile uint8_t sum = 0;
  for (const lockstep::platform::PeResource& resource : section.resources) {
    if (resource.offset > size || resource.size > size - resource.offset) Fail("a resource outside the file");
    total += resource.size;
    if (total > size) Fail("resources that add up to more than the file");
    for (size_t i = 0; i < resource.size; ++i) sum = static_cast<uint8_t>(sum + data[resource.offset + i]);
    if (!resource.type.isInteger && resource.type.text.size() > size / 2) Fail("a type name longer than the file");
    if (!resource.name.isInteger && resource.name.text.size() > size / 2) Fail("a name longer than the file");
  }
  return 0;
}
