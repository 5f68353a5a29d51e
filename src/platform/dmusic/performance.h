// The performance: plays segments on its port's synthesiser, one at a time, and feeds
// the synthesiser's output to the mixer.
#pragma once
#include <memory>

#include "dmusici.h"
#include "platform/dmusic/song_player.h"
#include "platform/mixer/music_source.h"
#include "platform/ole32/com_object.h"

namespace lockstep::platform::dmusic {

class MusicPort;
class Segment;

class Performance final : public ole32::ComObject<IDirectMusicPerformance2>, public mixer::MusicSource {
 public:
  Performance() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Init(IDirectMusic** directMusic, LPDIRECTSOUND directSound, HWND window) override;
  HRESULT STDMETHODCALLTYPE PlaySegment(IDirectMusicSegment* segment, DWORD flags, REFERENCE_TIME startTime,
                                        IDirectMusicSegmentState** segmentState) override;
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState,
                                 MUSIC_TIME time, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState) override;
  HRESULT STDMETHODCALLTYPE AddPort(IDirectMusicPort* port) override;
  HRESULT STDMETHODCALLTYPE AssignPChannelBlock(DWORD blockNumber, IDirectMusicPort* port, DWORD group) override;
  HRESULT STDMETHODCALLTYPE CloseDown() override;

  void RenderMusic(float* left, float* right, int frames) override;
  void DetachFromMixer() override;

  // Our performance behind an interface pointer, or null for anyone else's.
  static Performance* From(IUnknown* object);
  MusicPort* Port() const { return port_; }
  // Whether this segment is the tune now playing (ended or not). Under the audio lock.
  bool Plays(const Segment* segment) const;

 protected:
  ~Performance() override;

 private:
  void StopPlaying();
  void LetGoOfEverything();

  bool initialised_ = false;
  IDirectMusic* directMusic_ = nullptr;
  IUnknown* directSound_ = nullptr;  // kept for as long as the performance lives
  MusicPort* port_ = nullptr;
  bool channelsAssigned_ = false;
  bool inMixer_ = false;
  std::unique_ptr<SongPlayer> player_;
  IDirectMusicSegment* playing_ = nullptr;
  IDirectMusicSegmentState* playingState_ = nullptr;
};

}  // namespace lockstep::platform::dmusic
