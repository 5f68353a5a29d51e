#include "shown_states.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace stage_solver {
namespace {

constexpr uint64_t kFrameBits = 12;  // frames up to 4095: a stage has 3000
constexpr uint64_t kBudgetBits = 4;  // clicks up to 15; more are kept as 15, which still holds
constexpr uint64_t kValueBits = kFrameBits + kBudgetBits;
constexpr uint64_t kValueMask = (uint64_t{1} << kValueBits) - 1;

// Never 0, which marks an empty slot.
uint64_t Tag(const StateHash& hash) { return (hash.fingerprint << kValueBits) | (uint64_t{1} << kValueBits); }
uint64_t TagOf(uint64_t word) { return word & ~kValueMask; }
int32_t FrameOf(uint64_t word) { return static_cast<int32_t>((word >> kBudgetBits) & ((1u << kFrameBits) - 1)); }
int32_t BudgetOf(uint64_t word) { return static_cast<int32_t>(word & ((1u << kBudgetBits) - 1)); }

uint64_t Word(uint64_t tag, int32_t frame, int32_t budget) {
  return tag | (static_cast<uint64_t>(frame) << kBudgetBits) | static_cast<uint64_t>(std::min(budget, 15));
}

}  // namespace

// The table in huge pages where the system has them, and zeroed by one thread before the
// search starts: many threads faulting in fresh pages at once queue on the kernel's page
// table lock, which cost more than the whole search on small stages.
ShownStates::ShownStates(int log2Slots) : mask_((uint64_t{1} << log2Slots) - 1) {
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t bytes = std::max(kHugePage, (size_t{1} << log2Slots) * sizeof(uint64_t));
  slots_ = static_cast<uint64_t*>(std::aligned_alloc(kHugePage, bytes));
  if (slots_ == nullptr) throw std::bad_alloc();
  ::madvise(slots_, bytes, MADV_HUGEPAGE);
  std::memset(slots_, 0, bytes);
}

ShownStates::~ShownStates() { std::free(slots_); }

bool ShownStates::Hopeless(const StateHash& hash, int32_t frame, int32_t budget) const {
  const uint64_t tag = Tag(hash);
  for (int probe = 0; probe < kProbes; ++probe) {
    const uint64_t word = std::atomic_ref<uint64_t>(slots_[(hash.index + probe) & mask_]).load(std::memory_order_relaxed);
    if (word == 0) return false;
    if (TagOf(word) == tag) return FrameOf(word) <= frame && BudgetOf(word) >= budget;
  }
  return false;
}

void ShownStates::Record(const StateHash& hash, int32_t frame, int32_t budget) {
  const uint64_t tag = Tag(hash);
  const uint64_t wanted = Word(tag, frame, budget);
  for (int probe = 0; probe < kProbes; ++probe) {
    std::atomic_ref<uint64_t> slot(slots_[(hash.index + probe) & mask_]);
    uint64_t word = slot.load(std::memory_order_relaxed);
    for (;;) {
      if (word == 0) {
        if (slot.compare_exchange_weak(word, wanted, std::memory_order_relaxed)) return;
        continue;  // someone took the slot: look at what is there now
      }
      if (TagOf(word) != tag) break;
      // The same state: keep the fact that covers more (earlier, with more clicks); of two
      // that do not cover each other the first stays.
      if (FrameOf(word) < frame || BudgetOf(word) > std::min(budget, 15)) return;
      if (slot.compare_exchange_weak(word, wanted, std::memory_order_relaxed)) return;
    }
  }
}

}  // namespace stage_solver
