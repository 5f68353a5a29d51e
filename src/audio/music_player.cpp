#include "audio/music_player.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "util/release.h"

namespace {

constexpr DWORD ALL_TRACK_GROUPS = 0xFFFFFFFF;
// Capabilities that mark an external MIDI port or a synthesiser in hardware.
constexpr DWORD PREFERRED_PORT_FLAGS =
    DMUS_PC_EXTERNAL | DMUS_PC_GMINHARDWARE | DMUS_PC_GSINHARDWARE | DMUS_PC_XGINHARDWARE;

}  // namespace

int MusicPlayer::Init(IDirectSound* directSound) {
  if (FAILED(CoInitialize(nullptr))) return 0;
  bool ready =
      SUCCEEDED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance2,
                                 reinterpret_cast<void**>(&performance))) &&
      SUCCEEDED(performance->Init(&directMusic, directSound, nullptr)) &&
      SUCCEEDED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader,
                                 reinterpret_cast<void**>(&loader)));
  if (ready) {
    char folder[MAX_PATH] = "";
    WCHAR wideFolder[MAX_PATH] = L"";
    GetCurrentDirectoryA(MAX_PATH, folder);
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, folder, -1, wideFolder, MAX_PATH);
    ready = SUCCEEDED(loader->SetSearchDirectory(GUID_DirectMusicAllTypes, wideFolder, FALSE)) && ChoosePort();
  }
  if (ready) {
    port->Activate(TRUE);
    ready = SUCCEEDED(performance->AddPort(port));
  }
  if (!ready) {
    if (performance) {
      performance->CloseDown();
      performance->Release();
    }
    performance = nullptr;
    ReleaseAndClear(loader);
    // A port that never reached the performance would keep its synthesiser for nothing.
    ReleaseAndClear(port);
    CoUninitialize();
    return 0;
  }
  performance->AssignPChannelBlock(0, port, 1);
  ReleaseAndClear(port);  // the performance holds the port from here on
  return 1;
}

int MusicPlayer::ChoosePort() {
  DMUS_PORTPARAMS parameters;
  std::memset(&parameters, 0, sizeof(parameters));
  parameters.dwSize = sizeof(parameters);
  parameters.dwValidParams = DMUS_PORTPARAMS_CHANNELGROUPS;
  parameters.dwChannelGroups = 1;
  ReleaseAndClear(port);
  if (!directMusic) return 0;
  for (DWORD index = 0;; ++index) {
    DMUS_PORTCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(caps);
    if (directMusic->EnumPort(index, &caps) != S_OK) break;
    if (caps.dwClass == DMUS_PC_OUTPUTCLASS && (caps.dwFlags & PREFERRED_PORT_FLAGS)) {
      portGuid = caps.guidPort;
      return SUCCEEDED(directMusic->CreatePort(portGuid, &parameters, &port, nullptr)) ? 1 : 0;
    }
  }
  directMusic->GetDefaultPort(&portGuid);
  return SUCCEEDED(directMusic->CreatePort(portGuid, &parameters, &port, nullptr)) ? 1 : 0;
}

int MusicPlayer::Load(uint32_t slot, const char* fileName) {
  if (!loader || !directMusic || !performance) return 0;
  if (slot >= MUSIC_SLOTS || !fileName) return 0;
  DMUS_OBJECTDESC description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  description.guidClass = CLSID_DirectMusicSegment;
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, fileName, -1, description.wszFileName, DMUS_MAX_FILENAME);
  if (segments[slot]) {
    segments[slot]->SetParam(GUID_Unload, ALL_TRACK_GROUPS, 0, 0, performance);
    ReleaseAndClear(segments[slot]);
  }
  if (FAILED(loader->GetObject(&description, IID_IDirectMusicSegment2, reinterpret_cast<void**>(&segments[slot])))) {
    segments[slot] = nullptr;
    return 0;
  }
  if (FAILED(segments[slot]->SetParam(GUID_StandardMIDIFile, ALL_TRACK_GROUPS, 0, 0, performance))) return 0;
  return SUCCEEDED(segments[slot]->SetParam(GUID_Download, ALL_TRACK_GROUPS, 0, 0, performance)) ? 1 : 0;
}

int MusicPlayer::Play(uint32_t slot, MUSIC_TIME start, MUSIC_TIME end, uint32_t repeats) {
  if (slot >= MUSIC_SLOTS || !segments[slot]) return 0;
  IDirectMusicSegment* segment = segments[slot];
  MUSIC_TIME length = 0;
  if (FAILED(segment->GetLength(&length))) return 0;
  if (end == 0) end = length;
  if (FAILED(segment->SetStartPoint(start))) return 0;
  if (repeats != 0) {
    if (FAILED(segment->SetLoopPoints(start, end)) || FAILED(segment->SetRepeats(repeats))) return 0;
  }
  ReleaseAndClear(segmentStates[slot]);
  if (!performance) return 0;
  return SUCCEEDED(performance->PlaySegment(segment, DMUS_SEGF_DEFAULT, 0, &segmentStates[slot])) ? 1 : 0;
}

void MusicPlayer::StopAll() {
  if (performance) performance->Stop(nullptr, nullptr, 0, 0);
}

void MusicPlayer::Close() {
  bool initialised = performance != nullptr;
  for (IDirectMusicSegment*& segment : segments) {
    if (!segment) continue;
    segment->SetParam(GUID_Unload, ALL_TRACK_GROUPS, 0, 0, performance);
    ReleaseAndClear(segment);
  }
  if (performance) {
    performance->CloseDown();
    ReleaseAndClear(performance);
  }
  ReleaseAndClear(loader);
  // The last plays' states and the DirectMusic object go too, or they would leak.
  for (IDirectMusicSegmentState*& state : segmentStates) ReleaseAndClear(state);
  ReleaseAndClear(directMusic);
  if (initialised) CoUninitialize();
}
