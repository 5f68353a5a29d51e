#include "platform/dmusic/factory.h"

#include <new>

#include "objbase.h"
#include "platform/dmusic/loader.h"
#include "platform/dmusic/performance.h"

namespace lockstep::platform::dmusic {

HRESULT CreateInstance(REFCLSID classId, REFIID iid, void** object) {
  IUnknown* made = nullptr;
  try {
    if (IsEqualGUID(classId, CLSID_DirectMusicPerformance)) {
      made = static_cast<IDirectMusicPerformance2*>(new Performance());
    } else if (IsEqualGUID(classId, CLSID_DirectMusicLoader)) {
      made = new Loader();
    } else {
      return REGDB_E_CLASSNOTREG;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRESULT answered = made->QueryInterface(iid, object);
  made->Release();
  return answered;
}

}  // namespace lockstep::platform::dmusic
