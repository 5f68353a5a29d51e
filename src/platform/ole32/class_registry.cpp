#include "platform/ole32/class_registry.h"

#include <vector>

namespace lockstep::platform::ole32 {
namespace {

struct Entry {
  CLSID classId;
  ClassFactory factory;
};

// Built before main by the servers' initializers, so it must exist before its first use.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

bool RegisterClassFactory(REFCLSID classId, ClassFactory factory) {
  for (Entry& entry : Entries()) {
    if (IsEqualGUID(entry.classId, classId)) {
      entry.factory = factory;
      return true;
    }
  }
  Entries().push_back(Entry{classId, factory});
  return true;
}

ClassFactory FindClassFactory(REFCLSID classId) {
  for (const Entry& entry : Entries()) {
    if (IsEqualGUID(entry.classId, classId)) return entry.factory;
  }
  return nullptr;
}

}  // namespace lockstep::platform::ole32
