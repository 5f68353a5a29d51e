#include "platform/dmusic/music_port.h"

#include "platform/mixer/mixer.h"

namespace lockstep::platform::dmusic {
namespace {

// Answers only our own ports, so that the performance can tell them from others.
const IID kIID_LockstepMusicPort = {0x4C6B7350, 0x6F72, 0x7400, {0x6D, 0x75, 0x73, 0x69, 0x63, 0x70, 0x6F, 0x72}};

}  // namespace

// The Microsoft Synthesizer's identity: this synthesiser takes its place.
const GUID kSynthPortGuid = {0x58C2B4D0, 0x46E7, 0x11D1, {0x89, 0xAC, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};

HRESULT MusicPort::QueryInterface(REFIID iid, void** object) {
  return Answer(iid, object, {&IID_IDirectMusicPort, &kIID_LockstepMusicPort});
}

MusicPort* MusicPort::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(kIID_LockstepMusicPort, &found))) return nullptr;
  MusicPort* port = static_cast<MusicPort*>(static_cast<IDirectMusicPort*>(found));
  port->Release();
  return port;
}

HRESULT MusicPort::Activate(BOOL active) {
  bool wanted = active != FALSE;
  if (wanted == active_) return S_FALSE;
  mixer::AudioLock lock;
  active_ = wanted;
  return S_OK;
}

}  // namespace lockstep::platform::dmusic
