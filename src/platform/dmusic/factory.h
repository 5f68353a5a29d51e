// DirectMusic's classes as COM makes them (CoCreateInstance), registered with COM beside
// their class identifiers (guids.cpp): a program that names a class links its server.
#pragma once
#include "unknwn.h"

namespace lockstep::platform::dmusic {

// S_OK with the object, E_NOINTERFACE when it does not offer iid, or E_OUTOFMEMORY.
HRESULT CreatePerformance(REFIID iid, void** object);
HRESULT CreateLoader(REFIID iid, void** object);

}  // namespace lockstep::platform::dmusic
