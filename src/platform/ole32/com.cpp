// COM's start and end on the game's one thread, and object creation by class.
#include "objbase.h"
#include "platform/core/runtime.h"
#include "platform/ole32/class_registry.h"

namespace {

int initialisations = 0;

void ForgetCom() { initialisations = 0; }

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID) {
  lockstep::platform::RegisterResetHook(&ForgetCom);
  return initialisations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
  if (initialisations > 0) --initialisations;
}

HRESULT WINAPI CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD classContext, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (initialisations == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if ((classContext & CLSCTX_INPROC) == 0) return REGDB_E_CLASSNOTREG;
  lockstep::platform::ole32::ClassFactory factory = lockstep::platform::ole32::FindClassFactory(classId);
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
