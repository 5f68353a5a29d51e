// The search over click moments, split over threads by the first click, and the choice of
// the fairest plan at par.
#include "solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "board.h"
#include "click_bound.h"
#include "game/game_values.h"
#include "game/stage_files.h"
#include "game/walker_rules.h"
#include "plan_windows.h"
#include "shown_states.h"

namespace stage_solver {
namespace {

constexpr int kTableLog2Slots = 22;  // 32 MiB of hopeless states

int32_t ThreadCount(int32_t wanted) {
  if (wanted > 0) return wanted;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(cores);
}

// Runs job(i) for i in [0, count) on `threads` threads, each index once.
template <typename Job>
void ForEachParallel(int64_t count, int32_t threads, Job job) {
  std::atomic<int64_t> next{0};
  auto work = [&] {
    for (int64_t i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < threads && t < count; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// A first click and the board just before it: the root of one thread's piece of work.
struct FirstClick {
  Board before;
  int32_t frame;
  int32_t direction;
};

class Search {
 public:
  Search(const Stage& stage, const ClickBound& bound, ShownStates& shown, int64_t planLimit)
      : stage_(stage), bound_(bound), shown_(shown), planLimit_(planLimit) {}

  // Every plan with exactly `budget` clicks that clears the stage, up to the limit: then
  // the first planLimit in the order of a search on one thread, so that any number of
  // threads finds the same ones.
  std::vector<Plan> PlansWith(int32_t budget, int32_t threads) {
    complete_ = true;
    pieces_.clear();
    std::vector<Plan> plans;
    if (budget == 0) {
      Worker w;
      Board board = stage_.start;
      Explore(w, board, 0, 0);
      visited_ += w.visited;
      return std::move(w.plans);
    }
    std::vector<FirstClick> firsts;
    Board board = stage_.start;
    for (int32_t frame = 0; frame <= LAST_CLEAR_FRAME; ++frame) {
      if (frame >= 1 && board.TakesDirection()) {
        if (bound_.ClicksNeeded(board, budget) > budget) break;
        for (int32_t d = 0; d < 4; ++d) {
          if (stage_.directions[d] && !board.ChangesNothing(d)) firsts.push_back({board, frame, d});
        }
      }
      if (board.Tick().cleared) break;  // cleared with no click: a plan with fewer
    }
    pieces_ = std::vector<Piece>(firsts.size());
    ForEachParallel(static_cast<int64_t>(firsts.size()), threads, [&](int64_t i) {
      Worker w;
      w.piece = static_cast<size_t>(i);
      const FirstClick& first = firsts[w.piece];
      Board b = first.before;
      b.Give(first.direction);
      w.path.push_back({first.frame, first.direction});
      if (b.Tick().cleared) {
        Won(w, first.frame);
      } else {
        Explore(w, b, budget - 1, first.frame + 1);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      pieces_[w.piece].plans = std::move(w.plans);
      pieces_[w.piece].done = true;
      visited_ += w.visited;
    });
    for (Piece& piece : pieces_) {
      for (Plan& p : piece.plans) {
        if (static_cast<int64_t>(plans.size()) == planLimit_) {
          complete_ = false;
          break;
        }
        plans.push_back(std::move(p));
      }
      if (piece.stopped) complete_ = false;
    }
    return plans;
  }

  int64_t visited() const { return visited_; }
  bool complete() const { return complete_; }

 private:
  struct Pending {
    StateHash hash;
    int32_t frame;
  };
  struct Worker {
    size_t piece = 0;  // which first click it works from
    std::vector<Click> path;
    std::vector<Pending> pending;  // moments passed with no clear after them yet
    std::vector<Plan> plans;
    int64_t visited = 0;
    bool stopped = false;
  };
  // One first click's share of the plans, in the order its search found them.
  struct Piece {
    std::vector<Plan> plans;
    bool done = false;
    bool stopped = false;
  };

  // The board at the walker tick of `frame` with `budget` clicks to spend. True when some
  // plan from here clears (or the plan limit stopped the search: nothing is then recorded).
  bool Explore(Worker& w, Board& board, int32_t budget, int32_t frame) {
    const size_t mark = w.pending.size();
    bool won = false;
    for (; frame <= LAST_CLEAR_FRAME; ++frame) {
      if (w.stopped) return true;
      if (frame >= 1 && board.TakesDirection()) {
        ++w.visited;
        if (bound_.ClicksNeeded(board, budget) > budget) break;
        if (budget > 0) {
          const StateHash hash = HashOf(stage_, board);
          if (shown_.Hopeless(hash, frame, budget)) break;
          w.pending.push_back({hash, frame});
          for (int32_t d = 0; d < 4; ++d) {
            if (!stage_.directions[d] || board.ChangesNothing(d)) continue;
            Board turned = board;
            turned.Give(d);
            w.path.push_back({frame, d});
            const bool cleared = turned.Tick().cleared != 0;
            if (cleared) Won(w, frame);
            const bool later = !cleared && Explore(w, turned, budget - 1, frame + 1);
            w.path.pop_back();
            if (cleared || later) {
              // Every moment passed so far leads to a clear: none of them is hopeless.
              w.pending.resize(mark);
              won = true;
            }
            if (w.stopped) return true;
          }
        }
      }
      if (board.Tick().cleared) {
        if (budget == 0) Won(w, frame);  // with clicks to spare it is a plan with fewer
        w.pending.resize(mark);
        won = true;
        break;
      }
    }
    for (size_t i = mark; i < w.pending.size(); ++i) shown_.Record(w.pending[i].hash, w.pending[i].frame, budget);
    w.pending.resize(mark);
    return won;
  }

  // A plan found. A piece stops when it holds the limit itself, or when the pieces before
  // it, all finished, hold it together: its plans could not be among the first then.
  void Won(Worker& w, int32_t frame) {
    w.plans.push_back({w.path, frame});
    if (static_cast<int64_t>(w.plans.size()) >= planLimit_) {
      Stop(w);
      return;
    }
    if (pieces_.empty() || (w.plans.size() & 63) != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t before = 0;
    for (size_t i = 0; i < w.piece && before < planLimit_; ++i) {
      if (!pieces_[i].done) return;
      before += static_cast<int64_t>(pieces_[i].plans.size());
    }
    if (before >= planLimit_) Stop(w);
  }

  void Stop(Worker& w) {
    w.stopped = true;
    if (!pieces_.empty()) {
      std::lock_guard<std::mutex> lock(stopMutex_);
      pieces_[w.piece].stopped = true;
    }
  }

  const Stage& stage_;
  const ClickBound& bound_;
  ShownStates& shown_;
  const int64_t planLimit_;
  std::mutex mutex_;
  std::mutex stopMutex_;
  std::vector<Piece> pieces_;
  int64_t visited_ = 0;
  bool complete_ = true;
};

// The stage the search works on, from the game's tables as loaded.
Stage LoadedStage() {
  Stage stage = StageFromGameTables();
  for (int32_t d = 0; d < 4; ++d) {
    int32_t x = 0;
    int32_t y = 0;
    stage.directions[d] = PointerFor(d, x, y);
  }
  return stage;
}

}  // namespace

int32_t Solution::NarrowestWindow() const {
  int32_t narrowest = 0;
  for (size_t i = 0; i < clicks.size(); ++i) {
    narrowest = i == 0 ? clicks[i].Width() : std::min(narrowest, clicks[i].Width());
  }
  return narrowest;
}

int32_t Solution::SecondsLeft() const { return STAGE_SECONDS - 1 - clearFrame / FRAMES_PER_SECOND; }

bool LoadStage(const std::string& mapPath, const std::string& walkerPath) {
  std::FILE* map = std::fopen(mapPath.c_str(), "rb");
  if (map == nullptr) return false;
  std::FILE* walkers = std::fopen(walkerPath.c_str(), "rb");
  if (walkers == nullptr) {
    std::fclose(map);
    return false;
  }
  // As the stage screen's set-up pass does it.
  ResetStageEntry();
  ReadStageMapFrom(map);
  ReadWalkersFrom(walkers);
  std::fclose(map);
  std::fclose(walkers);
  score = 0;
  return true;
}

bool PointerFor(int32_t direction, int32_t& x, int32_t& y) {
  // Straight out from the marker corner, as far as 48 pixels, as the screen allows; a
  // tie between the two axes picks up or down, so the horizontal ones need |X| > 0.
  switch (direction) {
    case DIR_UP:
      x = markerX;
      y = markerY - 48 < 0 ? 0 : markerY - 48;
      break;
    case DIR_DOWN:
      x = markerX;
      y = markerY + 48 >= SCREEN_HEIGHT ? SCREEN_HEIGHT - 1 : markerY + 48;
      break;
    case DIR_LEFT:
      x = markerX - 48 < 0 ? 0 : markerX - 48;
      y = markerY;
      break;
    default:
      x = markerX + 48 >= SCREEN_WIDTH ? SCREEN_WIDTH - 1 : markerX + 48;
      y = markerY;
      break;
  }
  if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) return false;
  return DirectionFromPointer(x, y) == direction;
}

int32_t Replay(const std::vector<Click>& clicks) {
  const Stage stage = StageFromGameTables();
  return PlayPlan(stage.start, clicks);
}

Solution Solve(const Options& options) {
  const Stage stage = LoadedStage();
  Solution solution;
  solution.clicksAllowed = clicksLeft;
  std::copy(std::begin(stage.directions), std::end(stage.directions), solution.directions);
  // Without an item or a walker nothing can ever clear the stage, however many clicks.
  if (stage.itemCells.empty() || stage.start.count == 0) return solution;
  const int32_t maxClicks = options.maxClicks < 0 ? clicksLeft : options.maxClicks;
  const int32_t threads = ThreadCount(options.threads);
  const ClickBound bound(stage);
  ShownStates shown(kTableLog2Slots);
  Search search(stage, bound, shown, std::max<int64_t>(1, options.planLimit));
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  for (int32_t budget = 0; budget <= maxClicks; ++budget) {
    std::vector<Plan> plans = search.PlansWith(budget, threads);
    solution.proofSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (options.progress) {
      std::fprintf(stderr, "lockstep-solve: %d clicks: %zu plans, %lld moments so far, %.2f s\n", budget,
                   plans.size(), static_cast<long long>(search.visited()), solution.proofSeconds);
    }
    if (plans.empty()) continue;
    solution.cleared = true;
    solution.par = budget;
    solution.plansAtPar = static_cast<int64_t>(plans.size());
    solution.plansCounted = search.complete();
    const Plan chosen = options.fairest ? FairestPlan(stage.start, plans, threads) : plans.front();
    if (options.fairest) {
      solution.clicks = PlacedInWindows(stage.start, chosen);
    } else {
      solution.clicks = chosen.clicks;
      for (Click& c : solution.clicks) c.firstFrame = c.lastFrame = c.frame;
    }
    solution.clearFrame = PlayPlan(stage.start, solution.clicks);
    solution.choiceSeconds = std::chrono::duration<double>(Clock::now() - began).count() - solution.proofSeconds;
    break;
  }
  solution.statesVisited = search.visited();
  return solution;
}

}  // namespace stage_solver
