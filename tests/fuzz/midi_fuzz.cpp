// Any bytes as a tune file: the loader reads them, the segment downloads its
// instruments, and the performance plays it (looping) for a moment. The loader keeps
// every tune it has made, by file name, as DirectMusic's does; it forgets them before
// each input, or every input after the first sound one would get that first tune back
// and never be read.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "audio/music_player.h"
#include "fuzz_platform.h"

namespace {
MusicPlayer* player = nullptr;
std::string tunePath;
WCHAR searchFolder[MAX_PATH] = L"";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  player = new MusicPlayer();
  tunePath = StartFuzzPlatform("midi-fuzz", [] {
    if (player->Init(nullptr) != 1) std::abort();
    char folder[MAX_PATH] = "";
    if (GetCurrentDirectoryA(MAX_PATH, folder) == 0 ||
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, folder, -1, searchFolder, MAX_PATH) == 0) {
      std::abort();
    }
  }) + "/tune.mid";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(tunePath.c_str(), data, size);
  player->StopAll();
  if (FAILED(player->loader->SetSearchDirectory(GUID_DirectMusicAllTypes, searchFolder, TRUE))) std::abort();
  if (player->Load(0, ".\\tune.mid") == 1) {
    player->Play(0, 0, 0, size % 2 ? DMUS_SEG_REPEAT_INFINITE : 0);
    Sleep(20);
  }
  return 0;
}
