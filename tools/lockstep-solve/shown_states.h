// The states the search has shown hopeless: met at a frame with some clicks to spend, and
// no clear followed. One open-addressing table of 64-bit words that every search thread
// reads and writes without a lock: 48 bits of the state's fingerprint, the frame and the
// clicks. A full table only stops taking new facts, so it makes the search slower, never
// wrong.
#pragma once
#include <atomic>
#include <cstdint>

#include "board.h"

namespace stage_solver {

class ShownStates {
 public:
  explicit ShownStates(int log2Slots);
  ~ShownStates();
  ShownStates(const ShownStates&) = delete;
  ShownStates& operator=(const ShownStates&) = delete;

  // True when the state was shown hopeless at a frame no later with no fewer clicks.
  bool Hopeless(const StateHash& hash, int32_t frame, int32_t budget) const;
  // Keeps that the state is hopeless from `frame` with `budget` clicks.
  void Record(const StateHash& hash, int32_t frame, int32_t budget);

 private:
  static constexpr int kProbes = 16;
  uint64_t* slots_;  // every access atomic, through std::atomic_ref
  uint64_t mask_;
};

}  // namespace stage_solver
