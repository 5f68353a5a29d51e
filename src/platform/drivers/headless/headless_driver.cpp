#include "platform/drivers/headless/headless_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/runtime.h"
#include "platform/core/script.h"
#include "platform/drivers/dialog_picture.h"

namespace lockstep::platform {
namespace {

constexpr uint64_t kPollStepUs = 1000;         // what one message poll costs
constexpr uint64_t kRefreshHz = 60;
constexpr uint64_t kCloseAfterScriptMs = 60000;  // closes a run the script left open

// A message box or dialog line as the harness describes it: one line, breaks as "\n".
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

class HeadlessDriver final : public Driver {
 public:
  ~HeadlessDriver() override { CloseAudio(); }

  const char* Name() const override { return "headless"; }

  uint64_t Microseconds() override { return nowUs_; }
  bool VirtualTime() const override { return true; }
  void Sleep(uint32_t milliseconds) override { AdvanceTo(nowUs_ + uint64_t{milliseconds} * 1000); }

  void WaitForRefresh() override {
    uint64_t next = nowUs_ * kRefreshHz / 1000000 + 1;
    AdvanceTo((next * 1000000 + kRefreshHz - 1) / kRefreshHz);
    refreshes_ = next;
  }
  uint64_t RefreshCount() override { return refreshes_; }

  void Poll() override { AdvanceTo(nowUs_ + kPollStepUs); }

  void WaitForInput() override {
    uint64_t next = NextEventUs();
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

  bool OpenWindow(int, int, std::string&) override { return true; }
  void ShowWindow(bool) override {}
  void CloseWindow() override {}
  bool SetDisplayMode(int, int, int, std::string&) override { return true; }
  void Present() override {}
  void ShowPointer(bool) override {}
  void SetPointerImage(const PointerImage*) override {}
  void SetWindowIcon(const PointerImage*) override {}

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

  MessageBoxAnswer MessageBox(const std::string& caption, const std::string& text, MessageBoxIcon) override {
    std::fprintf(stderr, "messagebox: %s: %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
    ScriptCommand answer;
    if (!Script().TakeAnswer(answer)) return MessageBoxAnswer::Ok;  // closed with OK at once
    if (answer.timeMs * 1000 > nowUs_) AdvanceTo(answer.timeMs * 1000);
    return answer.answer == ScriptCommand::Answer::Cancel ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
  }

  // Answered from the script, one answer after another while the dialog stays open (an
  // OK that its procedure refuses needs the next one); with none left it is cancelled,
  // and a dialog that will not close even then is ended with 0: no run waits on it. A
  // shot taken while it waits for its answer shows it over the page.
  void RunDialog(ModalDialog& dialog) override {
    std::fprintf(stderr, "dialog: %s\n", OneLine(dialog.Name()).c_str());
    std::fflush(stderr);
    // A dialog opened from a dialog's procedure shows over the one that opened it.
    dialogs_.push_back(&dialog);
    SetPageOverlay([this](std::vector<uint32_t>& argb, int width, int height) {
      for (ModalDialog* shown : dialogs_) DialogPicture(shown->View(), width, height).DrawOver(argb);
    });
    while (!dialog.Ended()) {
      ScriptCommand answer;
      if (!Script().TakeAnswer(answer)) {
        dialog.AnswerCancel();
        if (!dialog.Ended()) {
          std::fprintf(stderr, "lockstep: headless: the dialog %s stays open when cancelled; ending it with 0\n",
                       OneLine(dialog.Name()).c_str());
          dialog.Abandon();
        }
        break;
      }
      if (answer.timeMs * 1000 > nowUs_) AdvanceTo(answer.timeMs * 1000);
      switch (answer.answer) {
        case ScriptCommand::Answer::Ok: dialog.AnswerOk(); break;
        case ScriptCommand::Answer::Line: dialog.AnswerLine(answer.line); break;
        case ScriptCommand::Answer::Cancel: dialog.AnswerCancel(); break;
      }
    }
    dialogs_.pop_back();
    if (dialogs_.empty()) SetPageOverlay(nullptr);
  }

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
  std::vector<ModalDialog*> dialogs_;  // the open ones, innermost last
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
