// A segment: one tune read from a Standard MIDI File, with the points and the repeat
// count it is played with, and the instruments it has downloaded to a synthesiser.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "dmusici.h"
#include "platform/dmusic/midi_file.h"
#include "platform/dmusic/song_player.h"
#include "platform/ole32/com_object.h"

namespace lockstep::platform::dmusic {

class Synth;

class Segment final : public ole32::ComObject<IDirectMusicSegment2> {
 public:
  explicit Segment(std::shared_ptr<const MidiSong> song) : song_(std::move(song)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) override;
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) override;
  HRESULT STDMETHODCALLTYPE SetParam(REFGUID type, DWORD groupBits, DWORD index, MUSIC_TIME time,
                                     void* param) override;
  HRESULT STDMETHODCALLTYPE SetStartPoint(MUSIC_TIME start) override;
  HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) override;

  // Our segment behind an interface pointer, or null for anyone else's.
  static Segment* From(IUnknown* object);

  std::shared_ptr<const MidiSong> Song() const { return song_; }
  // The file name the tune was loaded by, as the program gave it, for the run's trace.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Name() const { return name_; }
  // The hash of the file's bytes, which finds the tune among those rendered ahead of time.
  void SetFileHash(uint64_t hash) { fileHash_ = hash; }
  uint64_t FileHash() const { return fileHash_; }
  // Where a play starts and loops, with loop points of 0, 0 meaning the whole tune.
  PlayRange Range() const;

  // A downloaded tune's instruments are loaded when it starts to play on that
  // synthesiser, not at Download: the game downloads every tune at start-up but plays
  // one at a time. Both are called under the audio lock.
  void HoldInstruments(Synth& synth);
  // When another tune takes over or the music stops; it stays downloaded, so the next
  // play loads them again. Samples still sounding are kept until their voices end.
  void LetGoOfInstruments();

 protected:
  ~Segment() override;

 private:
  void Unload();

  std::shared_ptr<const MidiSong> song_;
  std::string name_;
  uint64_t fileHash_ = 0;
  DWORD repeats_ = 0;
  MUSIC_TIME start_ = 0;
  MUSIC_TIME loopStart_ = 0;
  MUSIC_TIME loopEnd_ = 0;
  std::weak_ptr<Synth> downloadedTo_;
  std::vector<int> heldChannels_;
  bool holding_ = false;
};

}  // namespace lockstep::platform::dmusic
