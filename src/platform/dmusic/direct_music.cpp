#include "platform/dmusic/direct_music.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "objbase.h"
#include "platform/core/runtime.h"
#include "platform/dmusic/music_port.h"
#include "platform/dmusic/synth.h"
#include "platform/mixer/mixer.h"

namespace lockstep::platform::dmusic {
namespace {

constexpr DWORD kMaxVoices = 256;
// DMUS_PORTPARAMS as DirectX 6 and 7 knew it, without dwFeatures.
constexpr DWORD kOlderParamsSize = offsetof(DMUS_PORTPARAMS8, dwFeatures);

HRESULT Refuse(const std::string& why) {
  ReportFailure("DirectMusic CreatePort", why);
  return DMUS_E_CANNOT_OPEN_PORT;
}

}  // namespace

HRESULT DirectMusic::QueryInterface(REFIID iid, void** object) { return Answer(iid, object, {&IID_IDirectMusic}); }

HRESULT DirectMusic::EnumPort(DWORD index, LPDMUS_PORTCAPS portCaps) {
  if (!portCaps) return E_POINTER;
  if (portCaps->dwSize != sizeof(DMUS_PORTCAPS)) return E_INVALIDARG;
  if (index > 0) return S_FALSE;
  std::memset(portCaps, 0, sizeof(DMUS_PORTCAPS));
  portCaps->dwSize = sizeof(DMUS_PORTCAPS);
  portCaps->dwFlags = DMUS_PC_DLS | DMUS_PC_SOFTWARESYNTH | DMUS_PC_DIRECTSOUND | DMUS_PC_SHAREABLE;
  portCaps->guidPort = kSynthPortGuid;
  portCaps->dwClass = DMUS_PC_OUTPUTCLASS;
  portCaps->dwType = DMUS_PORT_USER_MODE_SYNTH;
  portCaps->dwMaxChannelGroups = kSynthPortChannelGroups;
  portCaps->dwMaxVoices = kMaxVoices;
  portCaps->dwMaxAudioChannels = 2;
  portCaps->dwEffectFlags = DMUS_EFFECT_NONE;
  const wchar_t* name = L"FluidSynth Software Synthesizer";
  std::wcsncpy(portCaps->wszDescription, name, DMUS_MAX_DESCRIPTION - 1);
  return S_OK;
}

HRESULT DirectMusic::GetDefaultPort(LPGUID portGuid) {
  if (!portGuid) return E_POINTER;
  *portGuid = kSynthPortGuid;
  return S_OK;
}

HRESULT DirectMusic::CreatePort(REFCLSID portGuid, LPDMUS_PORTPARAMS portParams, LPDIRECTMUSICPORT* port,
                                LPUNKNOWN outer) {
  if (!port) return E_POINTER;
  *port = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!portParams || (portParams->dwSize != sizeof(DMUS_PORTPARAMS8) && portParams->dwSize != kOlderParamsSize)) {
    return E_INVALIDARG;
  }
  if (!IsEqualGUID(portGuid, kSynthPortGuid)) return E_INVALIDARG;
  if (FaultActive(Fault::MusicPort)) return Refuse("no MIDI output port (fault music-port)");
  std::string why;
  if (!mixer::TheMixer().Open(why)) return DMUS_E_CANNOT_OPEN_PORT;  // the mixer has told the player
  HRESULT result = S_OK;
  // What the port cannot give is turned down to what it can, and said with S_FALSE.
  if ((portParams->dwValidParams & DMUS_PORTPARAMS_CHANNELGROUPS) &&
      portParams->dwChannelGroups != kSynthPortChannelGroups) {
    portParams->dwChannelGroups = kSynthPortChannelGroups;
    result = S_FALSE;
  }
  try {
    std::unique_ptr<Synth> synth = Synth::Create(mixer::TheMixer().SampleRate(), why);
    if (!synth) return Refuse(why);
    *port = new MusicPort(std::shared_ptr<Synth>(std::move(synth)));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return result;
}

}  // namespace lockstep::platform::dmusic
