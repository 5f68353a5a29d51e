// The background music: a DirectMusic performance, the loader that reads the tunes, and
// 256 slots of loaded segments with the state of each one's last play. Every screen
// stops whatever plays and starts its own tune.
#pragma once
#include <windows.h>
#include <dmusici.h>

#include <cstdint>

constexpr uint32_t MUSIC_SLOTS = 256;

// The slots the game fills at start-up.
constexpr uint32_t MUSIC_TITLE = 0;     // ".\Title.mid", without end
constexpr uint32_t MUSIC_GAMEOVER = 1;  // ".\GameOver.mid", without end
constexpr uint32_t MUSIC_CLEAR = 2;     // ".\Clear.mid", once
constexpr uint32_t MUSIC_ENDING = 3;    // ".\Ending.mid", without end
constexpr uint32_t MUSIC_STAGE = 4;     // ".\Stage01.mid", without end, every stage

class MusicPlayer {
 public:
  MusicPlayer() = default;
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;
  ~MusicPlayer() { Close(); }

  // 1 when the performance, the loader and an output port are ready, else 0. directSound
  // may be null: DirectMusic then opens the sound device itself.
  int Init(IDirectSound* directSound);
  // The port step of Init: 1 when `port` holds a created port.
  int ChoosePort();
  // 1 when the tune is loaded and its instruments downloaded, else 0.
  int Load(uint32_t slot, const char* fileName);
  // Starts the slot's tune from start to end (0: its length); repeats 0 keeps the loop
  // settings the segment has, DMUS_SEG_REPEAT_INFINITE loops without end. 1 when started.
  int Play(uint32_t slot, MUSIC_TIME start, MUSIC_TIME end, uint32_t repeats);
  void StopAll();
  void Close();

  GUID portGuid = {};
  // Asked for as the DirectX 6 interfaces (IID_IDirectMusicPerformance2, ...Segment2);
  // every call the game makes is on their elders, which the real headers declare.
  IDirectMusicPerformance* performance = nullptr;
  IDirectMusic* directMusic = nullptr;
  IDirectMusicLoader* loader = nullptr;
  IDirectMusicPort* port = nullptr;
  IDirectMusicSegment* segments[MUSIC_SLOTS] = {};
  IDirectMusicSegmentState* segmentStates[MUSIC_SLOTS] = {};
};

extern MusicPlayer musicPlayer;
