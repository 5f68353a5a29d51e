// Input scripts: one timed command a line, driving the pointer, the buttons, the keys,
// screenshots, modal answers and closing, on the headless and the real driver alike.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lockstep::platform {

struct ScriptCommand {
  enum class Kind { Move, ButtonDown, ButtonUp, KeyDown, KeyUp, Shot, Answer, Close, Heap };
  enum class Answer { Ok, Line, Cancel };
  uint64_t timeMs = 0;
  Kind kind = Kind::Move;
  int x = 0, y = 0;           // Move
  bool rightButton = false;   // ButtonDown/Up
  uint32_t virtualKey = 0;    // KeyDown/Up
  std::string file;           // Shot: a host path, made absolute at parse time
  Answer answer = Answer::Ok; // Answer
  int line = 0;               // Answer::Line
};

// The latest time a script line may name: 10 hours, long enough for a soak of a working
// day, short enough that no script keeps a run going for days.
constexpr uint64_t kScriptTimeLimitMs = 36'000'000;

// Reads a script file whole. False, with a reason naming LOCKSTEP_SCRIPT and the path,
// when it cannot be read or is not a regular file (a folder, a device, a pipe).
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// Parses a script. "click", "rclick" and "key" become a press and a release 50 ms later.
// Relative shot paths are taken from baseFolder. On a malformed line (a time past
// kScriptTimeLimitMs among them): false and error = "<file>:<line>: <reason>".
bool ParseScript(const std::string& text, const std::string& fileName, const std::string& baseFolder,
                 std::vector<ScriptCommand>& commands, std::string& error);

// Plays a parsed script against the clock: input becomes window messages, shots save the
// visible page, answers wait for the next modal box. Held keys auto-repeat as a keyboard
// does (first after 500 ms, then every 33 ms).
class ScriptPlayer {
 public:
  static constexpr uint64_t kRepeatDelayMs = 500;
  static constexpr uint64_t kRepeatIntervalMs = 33;

  void Load(std::vector<ScriptCommand> commands);
  void Clear();

  // The time of the next thing to happen (command or key repeat), or UINT64_MAX.
  uint64_t NextEventMs() const;
  // Runs the next event if it is due at nowMs; false when nothing is due.
  bool RunNext(uint64_t nowMs);
  // The time of the last command, 0 for an empty script.
  uint64_t LastCommandMs() const { return lastCommandMs_; }
  bool Finished() const;

  // The next unanswered "answer" command, if any, taken out of the script.
  bool TakeAnswer(ScriptCommand& answer);

 private:
  void Dispatch(const ScriptCommand& command);
  void PressKey(uint32_t virtualKey, uint64_t nowMs);
  void ReleaseKey(uint32_t virtualKey, uint64_t nowMs);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  std::deque<ScriptCommand> answers_;
  uint64_t lastCommandMs_ = 0;
  std::vector<uint32_t> heldKeys_;  // in press order; the last one repeats
  uint64_t nextRepeatMs_ = UINT64_MAX;
};

}  // namespace lockstep::platform
