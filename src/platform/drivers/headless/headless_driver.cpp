#include "platform/drivers/headless/headless_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/refresh.h"
#include "platform/core/runtime.h"
#include "platform/core/script.h"
#include "platform/user32/input.h"

namespace lockstep::platform {
namespace {

constexpr uint64_t kPollStepUs = 1000;         // what one message poll costs
constexpr uint64_t kCloseAfterScriptMs = 60000;  // closes a run the script left open
// One display, so that a choice of display driver has something to name: the list of
// DirectDraw drivers shows the primary driver and this display's own.
constexpr const char* kDisplayName = "Headless Display";

class HeadlessDriver final : public Driver {
 public:
  ~HeadlessDriver() override { CloseAudio(); }

  const char* Name() const override { return "headless"; }

  uint64_t Microseconds() override { return nowUs_; }
  bool VirtualTime() const override { return true; }
  void Sleep(uint32_t milliseconds) override { AdvanceTo(nowUs_ + uint64_t{milliseconds} * 1000); }

  void WaitForRefresh() override {
    uint64_t next = RefreshAfter(nowUs_);
    AdvanceTo(RefreshMoment(next));
    refreshes_ = next;
  }
  // On the virtual clock drawing takes no time, so a frame never runs past its refresh;
  // only a pause (Sleep) can, and the scripted runs' timings are made with the flip after
  // it waiting for the next refresh.
  void WaitForFlip() override { WaitForRefresh(); }
  uint64_t RefreshCount() override { return refreshes_; }

  void Poll() override { AdvanceTo(nowUs_ + kPollStepUs); }

  void WaitForInput(uint64_t untilUs) override {
    uint64_t next = NextEventUs();
    if (untilUs != UINT64_MAX) {
      // A modal box waiting for its answer: to the next script command, never past the
      // moment the answer falls due.
      AdvanceTo(std::min(std::max(next, nowUs_ + 1), untilUs));
      return;
    }
    if (next == UINT64_MAX) {
      // Nothing will ever come: the closing request has gone out and was ignored.
      if (++idleWaits_ > 1000) {
        std::fprintf(stderr, "lockstep: headless: the program never closed; ending the run\n");
        std::exit(3);
      }
      AdvanceTo(nowUs_ + 1000000);
      return;
    }
    AdvanceTo(std::max(next, nowUs_ + kPollStepUs));
  }

  bool Interactive() const override { return false; }

  bool OpenWindow(int, int, std::string&) override { return true; }
  void ShowWindow(bool) override {}
  void CloseWindow() override {}
  bool SetDisplayMode(int, int, int, std::string&) override { return true; }
  void Present() override {}
  void ShowPointer(bool) override {}
  void SetPointerImage(const PointerImage*) override {}
  void SetWindowIcon(const PointerImage*) override {}

  int DisplayCount() override { return 1; }
  std::string DisplayName(int index) override { return index == 0 ? kDisplayName : ""; }
  // Told on standard error, as the modal boxes are, so that a run shows which display a
  // chosen driver took.
  bool UseDisplay(int index, std::string& why) override {
    if (index != 0) {
      why = "no display " + std::to_string(index) + " (the headless driver has one)";
      return false;
    }
    std::fprintf(stderr, "display: %s\n", kDisplayName);
    std::fflush(stderr);
    return true;
  }

  bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string&) override {
    CloseAudio();
    spec_ = wanted;
    spec_.bufferFrames = std::clamp(wanted.bufferFrames, 1, 512);
    obtained = spec_;
    renderer_ = std::move(renderer);
    audioStartUs_ = nowUs_;
    framesRendered_ = 0;
    return true;
  }
  void LockAudio() override {}
  void UnlockAudio() override {}
  void CloseAudio() override { renderer_ = nullptr; }

 private:
  uint64_t NextEventUs() const {
    uint64_t next = Script().NextEventMs();
    if (!closeSent_) next = std::min(next, CloseTimeMs());
    return next == UINT64_MAX ? UINT64_MAX : next * 1000;
  }
  uint64_t CloseTimeMs() const { return Script().LastCommandMs() + kCloseAfterScriptMs; }

  // Moves the clock to target, running every script event at its own moment and
  // rendering the audio that falls in between.
  void AdvanceTo(uint64_t targetUs) {
    ScriptPlayer& player = Script();
    for (;;) {
      uint64_t next = NextEventUs();
      if (next > targetUs) break;
      if (next > nowUs_) SetNow(next);
      if (player.RunNext(nowUs_ / 1000)) continue;
      if (closeSent_ || CloseTimeMs() * 1000 > nowUs_) break;
      closeSent_ = true;
      PostClose();
    }
    if (targetUs > nowUs_) SetNow(targetUs);
  }

  void SetNow(uint64_t us) {
    nowUs_ = us;
    RenderAudio();
  }

  void RenderAudio() {
    if (!renderer_) return;
    uint64_t due = (nowUs_ - audioStartUs_) * static_cast<uint64_t>(spec_.sampleRate) / 1000000;
    std::vector<int16_t>& chunk = chunk_;
    chunk.resize(static_cast<size_t>(spec_.bufferFrames) * spec_.channels);
    while (framesRendered_ < due) {
      int frames = static_cast<int>(std::min<uint64_t>(due - framesRendered_, static_cast<uint64_t>(spec_.bufferFrames)));
      std::fill(chunk.begin(), chunk.end(), 0);
      renderer_(chunk.data(), frames);
      framesRendered_ += static_cast<uint64_t>(frames);
    }
  }

  uint64_t nowUs_ = 0;
  uint64_t refreshes_ = 0;
  bool closeSent_ = false;
  int idleWaits_ = 0;
  AudioSpec spec_;
  AudioRenderer renderer_;
  uint64_t audioStartUs_ = 0;
  uint64_t framesRendered_ = 0;
  std::vector<int16_t> chunk_;
};

}  // namespace

std::unique_ptr<Driver> CreateHeadlessDriver() { return std::make_unique<HeadlessDriver>(); }

}  // namespace lockstep::platform
