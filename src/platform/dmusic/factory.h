// DirectMusic's classes as COM makes them (CoCreateInstance).
#pragma once
#include "unknwn.h"

namespace lockstep::platform::dmusic {

// S_OK with the object, REGDB_E_CLASSNOTREG for a class that is not DirectMusic's, or
// E_NOINTERFACE when the object does not offer iid.
HRESULT CreateInstance(REFCLSID classId, REFIID iid, void** object);

}  // namespace lockstep::platform::dmusic
