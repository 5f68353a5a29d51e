#include "platform/dsound/direct_sound.h"

#include <cstddef>
#include <new>
#include <string>

#include "platform/core/runtime.h"
#include "platform/dsound/sound_buffer.h"
#include "platform/mixer/mixer.h"

namespace lockstep::platform::dsound {
namespace {

// The description without guid3DAlgorithm, as DirectSound before version 7 knew it.
constexpr DWORD kOlderDescriptionSize = offsetof(DSBUFFERDESC, guid3DAlgorithm);

}  // namespace

HRESULT DirectSound::QueryInterface(REFIID iid, void** object) { return Answer(iid, object, {&IID_IDirectSound}); }

HRESULT DirectSound::CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) {
  if (!buffer || !description) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (description->dwSize != sizeof(DSBUFFERDESC) && description->dwSize != kOlderDescriptionSize) {
    return DSERR_INVALIDPARAM;
  }
  if (!mixer::TheMixer().IsOpen()) return DSERR_UNINITIALIZED;
  try {
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      if (description->dwBufferBytes != 0 || description->lpwfxFormat) return DSERR_INVALIDPARAM;
      *buffer = new SoundBuffer();
      return DS_OK;
    }
    HRESULT checked = SoundBuffer::CheckFormat(description->lpwfxFormat, description->dwBufferBytes);
    if (FAILED(checked)) return checked;
    *buffer = new SoundBuffer(*description->lpwfxFormat, description->dwBufferBytes);
    return DS_OK;
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
}

HRESULT DirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return DS_OK;
}

HRESULT DirectSound::SetSpeakerConfig(DWORD speakerConfig) {
  // The output is stereo whatever is set; the setting is kept as the caller gave it.
  DWORD speakers = DSSPEAKER_CONFIG(speakerConfig);
  if (speakers < DSSPEAKER_HEADPHONE || speakers > DSSPEAKER_7POINT1) return DSERR_INVALIDPARAM;
  speakerConfig_ = speakerConfig;
  return DS_OK;
}

}  // namespace lockstep::platform::dsound

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer) {
  using namespace lockstep::platform;
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!IsStarted()) return DSERR_NODRIVER;
  if (device) {
    ReportFailure("DirectSoundCreate", "only the default sound device exists");
    return DSERR_NODRIVER;
  }
  if (FaultActive(Fault::SoundDevice)) {
    ReportFailure("DirectSoundCreate", "no sound device (fault sound-device)");
    return DSERR_NODRIVER;
  }
  std::string why;
  if (!mixer::TheMixer().Open(why)) return DSERR_NODRIVER;  // the mixer has told the player
  try {
    *directSound = new dsound::DirectSound();
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}
