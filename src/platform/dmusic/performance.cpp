#include "platform/dmusic/performance.h"

#include <new>

#include "platform/core/trace.h"
#include "platform/dmusic/direct_music.h"
#include "platform/dmusic/music_port.h"
#include "platform/dmusic/segment.h"
#include "platform/dmusic/segment_state.h"
#include "platform/dmusic/synth.h"
#include "platform/mixer/mixer.h"

namespace lockstep::platform::dmusic {
namespace {

const IID kIID_LockstepPerformance = {0x4C6B7350, 0x7065, 0x7266, {0x6F, 0x72, 0x6D, 0x61, 0x6E, 0x63, 0x65, 0x00}};

}  // namespace

Performance::~Performance() { CloseDown(); }

HRESULT Performance::QueryInterface(REFIID iid, void** object) {
  return Answer(iid, object, {&IID_IDirectMusicPerformance, &IID_IDirectMusicPerformance2, &kIID_LockstepPerformance});
}

Performance* Performance::From(IUnknown* object) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(kIID_LockstepPerformance, &found))) return nullptr;
  Performance* performance = static_cast<Performance*>(static_cast<IDirectMusicPerformance2*>(found));
  performance->Release();
  return performance;
}

HRESULT Performance::Init(IDirectMusic** directMusic, LPDIRECTSOUND directSound, HWND) {
  if (initialised_) return DMUS_E_ALREADY_INITED;
  if (directMusic && *directMusic) {
    directMusic_ = *directMusic;
    directMusic_->AddRef();
  } else {
    try {
      directMusic_ = new DirectMusic();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (directMusic) {
      directMusic_->AddRef();
      *directMusic = directMusic_;
    }
  }
  // Without a DirectSound object the port opens the sound device itself.
  if (directSound) {
    directSound_ = directSound;
    directSound_->AddRef();
  }
  initialised_ = true;
  return S_OK;
}

HRESULT Performance::AddPort(IDirectMusicPort* port) {
  if (!initialised_) return DMUS_E_NOT_INIT;
  if (port_) return E_NOTIMPL;  // one port plays everything here
  bool madeHere = false;
  if (!port) {
    // No port given: the default one, with the first sixteen channels on it.
    DMUS_PORTPARAMS params{};
    params.dwSize = sizeof(params);
    params.dwValidParams = DMUS_PORTPARAMS_CHANNELGROUPS;
    params.dwChannelGroups = 1;
    GUID guid{};
    directMusic_->GetDefaultPort(&guid);
    HRESULT made = directMusic_->CreatePort(guid, &params, &port, nullptr);
    if (FAILED(made)) return made;
    port->Activate(TRUE);
    madeHere = true;
  }
  MusicPort* ours = MusicPort::From(port);
  if (!ours) return E_INVALIDARG;
  if (!madeHere) ours->AddRef();
  mixer::AudioLock lock;
  port_ = ours;
  channelsAssigned_ = madeHere;
  mixer::TheMixer().AddMusic(this);
  inMixer_ = true;
  return S_OK;
}

HRESULT Performance::AssignPChannelBlock(DWORD blockNumber, IDirectMusicPort* port, DWORD group) {
  if (!initialised_) return DMUS_E_NOT_INIT;
  if (!port || MusicPort::From(port) != port_ || !port_) return E_INVALIDARG;
  // The tunes use the sixteen MIDI channels, which are performance channels 0 to 15.
  if (blockNumber != 0 || group < 1 || group > kSynthPortChannelGroups) return E_INVALIDARG;
  mixer::AudioLock lock;
  channelsAssigned_ = true;
  return S_OK;
}

HRESULT Performance::PlaySegment(IDirectMusicSegment* segment, DWORD flags, REFERENCE_TIME,
                                 IDirectMusicSegmentState** segmentState) {
  if (segmentState) *segmentState = nullptr;
  if (!initialised_) return DMUS_E_NOT_INIT;
  if (!segment) return E_POINTER;
  if (flags & DMUS_SEGF_SECONDARY) return E_NOTIMPL;  // one tune at a time
  Segment* ours = Segment::From(segment);
  if (!ours) return E_INVALIDARG;
  if (!port_) return DMUS_E_NOT_INIT;
  std::unique_ptr<SongPlayer> player;
  SegmentState* state = nullptr;
  try {
    player = std::make_unique<SongPlayer>(ours->Song(), ours->Range(), mixer::TheMixer().SampleRate());
    state = new SegmentState(segment);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  IDirectMusicSegment* oldSegment = playing_;
  IDirectMusicSegmentState* oldState = playingState_;
  std::unique_ptr<SongPlayer> oldPlayer;
  {
    // A new tune takes over at once from the one playing.
    mixer::AudioLock lock;
    Synth& synth = port_->GetSynth();
    if (player_) synth.ReleaseNotes();
    // Only the tune that plays keeps its instruments loaded. The old one's go first, so
    // that the two tunes' samples are not in memory together; those it shares with the
    // new one on a playing channel stay, and notes still fading keep theirs to the end.
    Segment* old = playing_ ? Segment::From(playing_) : nullptr;
    if (old && old != ours) old->LetGoOfInstruments();
    ours->HoldInstruments(synth);
    player->Begin(synth);
    synth.Cue(ours->FileHash(), ours->Name());
    oldPlayer = std::move(player_);
    player_ = std::move(player);
    segment->AddRef();
    playing_ = segment;
    playingState_ = state;
  }
  ole32::ReleaseAndClear(oldSegment);
  ole32::ReleaseAndClear(oldState);
  TraceEvent("tune", ours->Name());
  if (segmentState) {
    state->AddRef();
    *segmentState = state;
  }
  return S_OK;
}

bool Performance::Plays(const Segment* segment) const {
  return segment && playing_ && Segment::From(playing_) == segment;
}

void Performance::StopPlaying() {
  IDirectMusicSegment* oldSegment = playing_;
  IDirectMusicSegmentState* oldState = playingState_;
  std::unique_ptr<SongPlayer> oldPlayer;
  {
    mixer::AudioLock lock;
    if (port_) port_->GetSynth().Silence();
    if (Segment* old = playing_ ? Segment::From(playing_) : nullptr) old->LetGoOfInstruments();
    oldPlayer = std::move(player_);
    playing_ = nullptr;
    playingState_ = nullptr;
  }
  ole32::ReleaseAndClear(oldSegment);
  ole32::ReleaseAndClear(oldState);
}

HRESULT Performance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME, DWORD) {
  if (!initialised_) return DMUS_E_NOT_INIT;
  bool everything = !segment && !segmentState;
  if (everything || (segment && segment == playing_) || (segmentState && segmentState == playingState_)) {
    StopPlaying();
  }
  return S_OK;
}

HRESULT Performance::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) {
  if (!segment && !segmentState) return E_POINTER;
  if (!initialised_) return DMUS_E_NOT_INIT;
  mixer::AudioLock lock;
  if (!player_ || player_->Ended()) return S_FALSE;
  if (segment && segment != playing_) return S_FALSE;
  if (segmentState && segmentState != playingState_) return S_FALSE;
  return S_OK;
}

void Performance::LetGoOfEverything() {
  if (inMixer_) {
    mixer::AudioLock lock;
    mixer::TheMixer().RemoveMusic(this);
    inMixer_ = false;
  }
  MusicPort* port = port_;
  port_ = nullptr;
  channelsAssigned_ = false;
  ole32::ReleaseAndClear(port);
  ole32::ReleaseAndClear(directMusic_);
  ole32::ReleaseAndClear(directSound_);
  initialised_ = false;
}

HRESULT Performance::CloseDown() {
  if (!initialised_) return S_OK;
  StopPlaying();
  LetGoOfEverything();
  return S_OK;
}

void Performance::DetachFromMixer() {
  // The mixer has already closed the device and forgotten this source.
  inMixer_ = false;
  StopPlaying();
  LetGoOfEverything();
}

void Performance::RenderMusic(float* left, float* right, int frames) {
  if (!port_ || !port_->Active()) return;
  Synth& synth = port_->GetSynth();
  int done = 0;
  if (player_ && channelsAssigned_) {
    while (done < frames) {
      int step = player_->Step(synth, frames - done);
      if (step == 0) break;
      synth.Follow(*player_);
      synth.Render(left + done, right + done, step);
      player_->Advance(step);
      done += step;
    }
  }
  // Between tunes the synthesiser still plays out its notes' release.
  if (done < frames) synth.Render(left + done, right + done, frames - done);
}

}  // namespace lockstep::platform::dmusic
