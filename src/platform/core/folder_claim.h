// One running copy of the game to a Windows folder. The game unpacks its archive into
// <Windows>/Temp/Data at every start and reads its stage files from there at every stage,
// so a second copy unpacking into the same folder would change the first one's data under
// it. Each run holds a lock on the folder it uses; a copy that finds the folder held takes
// the next free one of <Windows>/Copy2 to <Windows>/Copy9 instead, as its own Windows
// folder, for as long as it runs.
#pragma once
#include <string>

namespace lockstep::platform {

// Claims `folder` (made ready as PrepareWindowsFolder does) or the first free copy folder
// beside it; `claimed` is the folder this run then uses. False with the reason when every
// one is held or none can be used.
bool ClaimWindowsFolder(const std::string& folder, std::string& claimed, std::string& error);

// Lets the claimed folder go (the process's end does so too).
void ReleaseWindowsFolder();

}  // namespace lockstep::platform
