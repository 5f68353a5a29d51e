// The classes CoCreateInstance can make. Each interface that serves classes registers its
// own beside its class identifiers, as a server's DLL is entered in the registry; COM
// itself knows none of them by name.
#pragma once
#include "unknwn.h"

namespace lockstep::platform::ole32 {

// Makes one object of its class and asks it for iid: S_OK with the object, E_NOINTERFACE
// when the object does not offer iid, or E_OUTOFMEMORY.
using ClassFactory = HRESULT (*)(REFIID iid, void** object);

// Returns true, so that a server can register from a namespace-scope initializer. A class
// registered again takes the later factory.
bool RegisterClassFactory(REFCLSID classId, ClassFactory factory);

// The factory registered for classId, or null when no server has registered it.
ClassFactory FindClassFactory(REFCLSID classId);

}  // namespace lockstep::platform::ole32
