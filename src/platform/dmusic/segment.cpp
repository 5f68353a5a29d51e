#include "platform/dmusic/segment.h"

#include "platform/dmusic/music_port.h"
#include "platform/dmusic/performance.h"
#include "platform/dmusic/synth.h"
#include "platform/mixer/mixer.h"

namespace lockstep::platform::dmusic {
namespace {

const IID kIID_LockstepSegment = {0x4C6B7350, 0x7365, 0x6700, {0x6D, 0x65, 0x6E, 0x74, 0x00, 0x00, 0x00, 0x01}};

}  // namespace

Segment::~Segment() { Unload(); }

HRESULT Segment::QueryInterface(REFIID iid, void** object) {
  return Answer(iid, object, {&IID_IDirectMusicSegment, &IID_IDirectMusicSegment2, &kIID_LockstepSegment});
}

Segment* Segment::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(kIID_LockstepSegment, &found))) return nullptr;
  Segment* segment = static_cast<Segment*>(static_cast<IDirectMusicSegment2*>(found));
  segment->Release();
  return segment;
}

PlayRange Segment::Range() const {
  PlayRange range;
  range.start = start_;
  range.loopStart = loopStart_;
  range.loopEnd = (loopStart_ == 0 && loopEnd_ == 0) ? song_->length : loopEnd_;
  range.repeats = repeats_;
  return range;
}

HRESULT Segment::GetLength(MUSIC_TIME* length) {
  if (!length) return E_POINTER;
  *length = song_->length;
  return S_OK;
}

HRESULT Segment::SetRepeats(DWORD repeats) {
  repeats_ = repeats;
  return S_OK;
}

HRESULT Segment::SetStartPoint(MUSIC_TIME start) {
  if (start < 0 || (start > 0 && start >= song_->length)) return DMUS_E_OUT_OF_RANGE;
  start_ = start;
  return S_OK;
}

HRESULT Segment::SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) {
  bool whole = start == 0 && end == 0;
  if (!whole && (start < 0 || end > song_->length || start >= end)) return DMUS_E_OUT_OF_RANGE;
  loopStart_ = start;
  loopEnd_ = end;
  return S_OK;
}

void Segment::HoldInstruments(Synth& synth) {
  std::shared_ptr<Synth> downloaded = downloadedTo_.lock();
  if (holding_ || downloaded.get() != &synth) return;
  // Each instrument stays selected on a spare channel, so its samples stay loaded.
  for (const Preset& preset : song_->presets) {
    int channel = synth.Hold(preset);
    if (channel >= 0) heldChannels_.push_back(channel);
  }
  holding_ = true;
}

void Segment::LetGoOfInstruments() {
  std::shared_ptr<Synth> synth = downloadedTo_.lock();
  if (synth) {
    for (int channel : heldChannels_) synth->LetGo(channel);
  }
  heldChannels_.clear();
  holding_ = false;
}

void Segment::Unload() {
  if (!downloadedTo_.expired()) {
    mixer::AudioLock lock;
    LetGoOfInstruments();
  }
  heldChannels_.clear();
  holding_ = false;
  downloadedTo_.reset();
}

HRESULT Segment::SetParam(REFGUID type, DWORD, DWORD, MUSIC_TIME, void* param) {
  // A segment read from a MIDI file already plays its notes with General MIDI instruments.
  if (IsEqualGUID(type, GUID_StandardMIDIFile)) return S_OK;
  bool download = IsEqualGUID(type, GUID_Download);
  if (!download && !IsEqualGUID(type, GUID_Unload)) return DMUS_E_SET_UNSUPPORTED;
  if (!param) return E_POINTER;
  Performance* performance = Performance::From(static_cast<IUnknown*>(param));
  if (!performance) return E_INVALIDARG;
  Unload();
  if (!download) return S_OK;
  MusicPort* port = performance->Port();
  if (!port) return DMUS_E_NOT_INIT;
  std::shared_ptr<Synth> synth = port->SynthHandle().lock();
  if (!synth) return DMUS_E_NOT_INIT;
  mixer::AudioLock lock;
  downloadedTo_ = synth;
  // Downloaded again while it plays: its instruments are wanted now.
  if (performance->Plays(this)) HoldInstruments(*synth);
  return S_OK;
}

}  // namespace lockstep::platform::dmusic
