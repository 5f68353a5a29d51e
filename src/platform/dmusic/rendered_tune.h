// A tune rendered ahead of time, as the performance plays it on the synthesiser, and its
// playback in step with a song player. The browser has no synthesiser of its own: it
// plays these recordings at the music time the song player keeps, so that each tune
// starts, loops and ends at the frame it would with FluidSynth.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic/song_player.h"

namespace lockstep::platform::dmusic {

// Every section holds left and right samples in turn (two floats a frame).
struct RenderedTune {
  int sampleRate = 0;
  PlayRange range;             // the start and loop points it was rendered for
  std::vector<float> first;    // the first pass: from the start to the loop's end
  std::vector<float> loop;     // a pass from the loop's start to its end, carrying on from the one before
  int loopLead = 0;            // frames of `loop` before its pass starts (the wait for the synthesiser's block)
  std::vector<float> loopTail; // after the last loop pass: the rest of the song and the notes' release
  std::vector<float> tail;     // after the first pass of a play without repeats: the same
};

inline size_t Frames(const std::vector<float>& section) { return section.size() / 2; }

// The points the game plays every tune with: from the start, the whole tune looped.
PlayRange WholeTuneRange(const MidiSong& song, uint32_t repeats);

// What names a tune among the rendered ones: its MIDI file's bytes (64-bit FNV-1a).
uint64_t TuneHash(const uint8_t* data, size_t size);
// The rendered tune's file, in the folder beside the program: "Tunes/<hash in hex>.ogg".
std::string TuneFileName(uint64_t hash);

// Plays a rendered tune where the song player is. Follow before each stretch the song
// player lets play; once the song has ended, the release plays out on its own.
class TunePlayback {
 public:
  explicit TunePlayback(std::shared_ptr<const RenderedTune> tune) : tune_(std::move(tune)) {}

  void Follow(const SongPlayer& player);
  // Adds the next frames to left and right; past the end, nothing.
  void Render(float* left, float* right, int frames);
  // Fades out over `frames` from now (a tune taken over by another while it sounds).
  void FadeOut(int frames);
  bool Done() const { return done_; }

 private:
  std::shared_ptr<const RenderedTune> tune_;
  const std::vector<float>* section_ = nullptr;
  size_t position_ = 0;  // frames into section_
  int64_t waiting_ = 0;  // frames of silence before the first pass starts
  int fadeLeft_ = 0;     // frames of the fade still to play; 0 without one
  int fadeLength_ = 0;
  bool done_ = false;
};

}  // namespace lockstep::platform::dmusic
