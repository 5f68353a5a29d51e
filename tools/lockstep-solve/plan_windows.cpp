#include "plan_windows.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

namespace stage_solver {
namespace {

// Plays on from the tick of `frame` (its own click already given), seeing the clicks from
// `next` on at their frames: the frame of the clear, or -1.
int32_t PlayOn(Board board, int32_t frame, const std::vector<Click>& clicks, size_t next) {
  for (; frame <= LAST_CLEAR_FRAME; ++frame) {
    while (next < clicks.size() && clicks[next].frame <= frame) {
      if (clicks[next].frame == frame) board.Give(clicks[next].direction);
      ++next;
    }
    if (board.Tick().cleared) return frame;
  }
  return -1;
}

// A run of frames on which a click gives the same stage: those after one moment up to the
// next, played as a click on the last of them.
struct Run {
  int32_t first;
  int32_t last;
  Board before;  // the board at the last frame's tick, the click not yet given
};

}  // namespace

int32_t PlayPlan(const Board& start, const std::vector<Click>& clicks) {
  size_t next = 0;
  while (next < clicks.size() && clicks[next].frame < 1) ++next;  // lost on the set-up pass
  return PlayOn(start, 0, clicks, next);
}

void FindWindow(const Board& start, std::vector<Click>& clicks, size_t i) {
  Click& click = clicks[i];
  const int32_t lowest = i > 0 ? clicks[i - 1].frame + 1 : 1;
  const int32_t highest = i + 1 < clicks.size() ? clicks[i + 1].frame - 1 : LAST_CLEAR_FRAME;
  click.firstFrame = click.frame + 1;
  click.lastFrame = click.frame;
  if (click.frame < lowest || click.frame > highest) return;
  auto clearsWith = [&](const Board& before, int32_t frame) {
    Board turned = before;
    turned.Give(click.direction);
    return PlayOn(turned, frame, clicks, i + 1) >= 0;
  };

  // The board at the tick of the lowest frame, with the earlier clicks seen.
  Board board = start;
  size_t next = 0;
  for (int32_t frame = 0; frame < lowest; ++frame) {
    for (; next < i && clicks[next].frame <= frame; ++next) {
      if (clicks[next].frame == frame && frame >= 1) board.Give(clicks[next].direction);
    }
    if (board.Tick().cleared) return;  // cleared before this click could count
  }

  // Up through the runs of frames: those below the click's own run are kept, the own run
  // and those above it are played as they come until one fails.
  // Kept from call to call on each thread: a window is measured hundreds of thousands of
  // times, and a fresh vector of boards each time costs more than the measuring.
  thread_local std::vector<Run> below;
  below.clear();
  bool ownCleared = false;
  int32_t runFirst = lowest;
  for (int32_t frame = lowest; frame <= highest; ++frame) {
    if (board.TakesDirection() || frame == highest) {
      if (frame < click.frame) {
        below.push_back({runFirst, frame, board});
      } else {
        if (!clearsWith(board, frame)) break;
        if (!ownCleared) click.firstFrame = runFirst;
        ownCleared = true;
        click.lastFrame = frame;
      }
      runFirst = frame + 1;
    }
    if (board.Tick().cleared) break;  // the clicks after this one would come too late
  }
  if (!ownCleared) {
    click.firstFrame = click.frame + 1;
    click.lastFrame = click.frame;
    return;
  }
  for (auto run = below.rbegin(); run != below.rend(); ++run) {
    if (!clearsWith(run->before, run->last)) break;
    click.firstFrame = run->first;
  }
}

Plan FairestPlan(const Board& start, const std::vector<Plan>& plans, int32_t threads) {
  // In a fixed order, so that equal plans are broken the same way on every run.
  std::vector<const Plan*> order;
  for (const Plan& p : plans) order.push_back(&p);
  auto frames = [](const Plan* p) {
    std::vector<std::pair<int32_t, int32_t>> f;
    for (const Click& c : p->clicks) f.emplace_back(c.frame, c.direction);
    return f;
  };
  std::sort(order.begin(), order.end(), [&](const Plan* a, const Plan* b) { return frames(a) < frames(b); });

  // The best so far: widest narrowest window, then the soonest clear, then the first.
  std::mutex mutex;
  int32_t bestNarrowest = -1;
  int32_t bestClear = 0;
  size_t bestIndex = 0;
  auto beats = [&](int32_t narrowest, int32_t clear, size_t index) {
    return std::make_tuple(-narrowest, clear, index) < std::make_tuple(-bestNarrowest, bestClear, bestIndex);
  };
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t index = next++; index < order.size(); index = next++) {
      std::vector<Click> clicks = order[index]->clicks;
      const int32_t clear = order[index]->clearFrame;
      int32_t narrowest = LAST_CLEAR_FRAME + 1;
      bool beaten = false;
      for (size_t i = 0; i < clicks.size() && !beaten; ++i) {
        FindWindow(start, clicks, i);
        narrowest = std::min(narrowest, clicks[i].Width());
        std::lock_guard<std::mutex> lock(mutex);
        beaten = bestNarrowest >= 0 && !beats(narrowest, clear, index);
      }
      if (beaten) continue;
      std::lock_guard<std::mutex> lock(mutex);
      if (bestNarrowest < 0 || beats(narrowest, clear, index)) {
        bestNarrowest = narrowest;
        bestClear = clear;
        bestIndex = index;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < threads && static_cast<size_t>(t) < order.size(); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return order.empty() ? Plan{} : *order[bestIndex];
}

std::vector<Click> PlacedInWindows(const Board& start, const Plan& plan) {
  std::vector<Click> clicks = plan.clicks;
  for (size_t i = 0; i < clicks.size(); ++i) {
    FindWindow(start, clicks, i);
    if (clicks[i].Width() > 0) clicks[i].frame = (clicks[i].firstFrame + clicks[i].lastFrame) / 2;
  }
  for (size_t i = 0; i < clicks.size(); ++i) FindWindow(start, clicks, i);
  return clicks;
}

}  // namespace stage_solver
