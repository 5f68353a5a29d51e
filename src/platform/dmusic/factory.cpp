#include "platform/dmusic/factory.h"

#include <new>

#include "platform/dmusic/loader.h"
#include "platform/dmusic/performance.h"

namespace lockstep::platform::dmusic {
namespace {

// Hands the new object's one reference over as the interface asked for.
HRESULT Answer(IUnknown* made, REFIID iid, void** object) {
  HRESULT answered = made->QueryInterface(iid, object);
  made->Release();
  return answered;
}

}  // namespace

HRESULT CreatePerformance(REFIID iid, void** object) {
  try {
    return Answer(static_cast<IDirectMusicPerformance2*>(new Performance()), iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateLoader(REFIID iid, void** object) {
  try {
    return Answer(new Loader(), iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace lockstep::platform::dmusic
