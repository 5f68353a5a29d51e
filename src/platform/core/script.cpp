#include "platform/core/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/core/heap_use.h"
#include "platform/core/page.h"
#include "platform/core/runtime.h"
#include "platform/user32/input.h"

namespace lockstep::platform {
namespace {

constexpr uint64_t kPressLengthMs = 50;

bool ParseNumber(const std::string& word, long long low, long long high, long long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0' && value >= low && value <= high;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// One line's commands, or a reason why it cannot be used.
bool ParseLine(const std::vector<std::string>& w, const std::string& rawLine, const std::string& baseFolder,
               std::vector<ScriptCommand>& out, std::string& reason) {
  long long time = 0;
  if (w.size() < 3 || w[0] != "at") {
    reason = "a command starts with 'at <ms>' and names what happens";
    return false;
  }
  if (!ParseNumber(w[1], 0, LLONG_MAX, time)) {
    reason = "'" + w[1] + "' is not a time in milliseconds";
    return false;
  }
  if (static_cast<uint64_t>(time) > kScriptTimeLimitMs) {
    reason = "time " + w[1] + " is past the limit of " + std::to_string(kScriptTimeLimitMs) + " ms (10 hours)";
    return false;
  }
  ScriptCommand command;
  command.timeMs = static_cast<uint64_t>(time);
  const std::string& verb = w[2];
  auto expect = [&](size_t count) {
    if (w.size() != count) {
      reason = "'" + verb + "' takes " + std::to_string(count - 3) + " argument(s)";
      return false;
    }
    return true;
  };
  if (verb == "move") {
    long long x = 0, y = 0;
    if (!expect(5)) return false;
    if (!ParseNumber(w[3], 0, 65535, x) || !ParseNumber(w[4], 0, 65535, y)) {
      reason = "move needs two pixel coordinates from 0 to 65535";
      return false;
    }
    command.kind = ScriptCommand::Kind::Move;
    command.x = static_cast<int>(x);
    command.y = static_cast<int>(y);
    out.push_back(command);
  } else if (verb == "down" || verb == "up") {
    if (!expect(4)) return false;
    if (w[3] != "left" && w[3] != "right") {
      reason = "the button is 'left' or 'right'";
      return false;
    }
    command.kind = verb == "down" ? ScriptCommand::Kind::ButtonDown : ScriptCommand::Kind::ButtonUp;
    command.rightButton = w[3] == "right";
    out.push_back(command);
  } else if (verb == "click" || verb == "rclick") {
    if (!expect(3)) return false;
    command.kind = ScriptCommand::Kind::ButtonDown;
    command.rightButton = verb == "rclick";
    out.push_back(command);
    command.kind = ScriptCommand::Kind::ButtonUp;
    command.timeMs += kPressLengthMs;
    out.push_back(command);
  } else if (verb == "keydown" || verb == "keyup" || verb == "key") {
    long long vk = 0;
    if (!expect(4)) return false;
    if (!ParseNumber(w[3], 1, 254, vk)) {
      reason = "'" + w[3] + "' is not a virtual-key code (1 to 254)";
      return false;
    }
    command.virtualKey = static_cast<uint32_t>(vk);
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::KeyDown;
      out.push_back(command);
      command.kind = ScriptCommand::Kind::KeyUp;
      command.timeMs += kPressLengthMs;
      out.push_back(command);
    } else {
      command.kind = verb == "keydown" ? ScriptCommand::Kind::KeyDown : ScriptCommand::Kind::KeyUp;
      out.push_back(command);
    }
  } else if (verb == "shot") {
    // The file name is the rest of the line, so it may hold blanks.
    size_t at = rawLine.find("shot");
    std::string file = rawLine.substr(at + 4);
    file.erase(0, file.find_first_not_of(" \t"));
    file.erase(file.find_last_not_of(" \t\r") + 1);
    if (file.empty()) {
      reason = "shot needs a file name";
      return false;
    }
    command.kind = ScriptCommand::Kind::Shot;
    command.file = file[0] == '/' ? file : baseFolder + "/" + file;
    out.push_back(command);
  } else if (verb == "answer") {
    command.kind = ScriptCommand::Kind::Answer;
    if (w.size() == 4 && w[3] == "ok") {
      command.answer = ScriptCommand::Answer::Ok;
    } else if (w.size() == 4 && w[3] == "cancel") {
      command.answer = ScriptCommand::Answer::Cancel;
    } else if (w.size() == 5 && w[3] == "line") {
      long long line = 0;
      if (!ParseNumber(w[4], 0, 1 << 20, line)) {
        reason = "'" + w[4] + "' is not a list line number";
        return false;
      }
      command.answer = ScriptCommand::Answer::Line;
      command.line = static_cast<int>(line);
    } else {
      reason = "answer is 'ok', 'cancel' or 'line N'";
      return false;
    }
    out.push_back(command);
  } else if (verb == "close") {
    if (!expect(3)) return false;
    command.kind = ScriptCommand::Kind::Close;
    out.push_back(command);
  } else if (verb == "heap") {
    if (!expect(3)) return false;
    command.kind = ScriptCommand::Kind::Heap;
    out.push_back(command);
  } else {
    reason = "unknown command '" + verb + "'";
    return false;
  }
  return true;
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  // Opened without waiting, so that a pipe with no writer cannot hold the start.
  int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    error = "LOCKSTEP_SCRIPT: " + path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    error = "LOCKSTEP_SCRIPT: " + path + ": not a regular file";
    return false;
  }
  std::string read;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(file, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "LOCKSTEP_SCRIPT: " + path + ": cannot be read (" + std::strerror(errno) + ")";
      ::close(file);
      return false;
    }
    if (got == 0) break;
    read.append(buffer, static_cast<size_t>(got));
  }
  ::close(file);
  text = std::move(read);
  return true;
}

bool ParseScript(const std::string& text, const std::string& fileName, const std::string& baseFolder,
                 std::vector<ScriptCommand>& commands, std::string& error) {
  std::vector<ScriptCommand> parsed;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  uint64_t lastTime = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::string content = line.substr(0, line.find('#'));
    std::vector<std::string> words = Words(content);
    if (words.empty()) continue;
    std::string reason;
    std::vector<ScriptCommand> lineCommands;
    if (!ParseLine(words, content, baseFolder, lineCommands, reason)) {
      error = fileName + ":" + std::to_string(number) + ": " + reason;
      return false;
    }
    if (lineCommands.front().timeMs < lastTime) {
      error = fileName + ":" + std::to_string(number) + ": time " + std::to_string(lineCommands.front().timeMs) +
              " comes before the line above (" + std::to_string(lastTime) + ")";
      return false;
    }
    lastTime = lineCommands.front().timeMs;
    parsed.insert(parsed.end(), lineCommands.begin(), lineCommands.end());
  }
  // A release 50 ms after a press may fall after later lines: keep the whole in time order.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.timeMs < b.timeMs; });
  commands = std::move(parsed);
  return true;
}

void ScriptPlayer::Load(std::vector<ScriptCommand> commands) {
  Clear();
  for (ScriptCommand& command : commands) {
    lastCommandMs_ = std::max(lastCommandMs_, command.timeMs);
    if (command.kind == ScriptCommand::Kind::Answer) {
      answers_.push_back(command);
    } else {
      commands_.push_back(std::move(command));
    }
  }
}

void ScriptPlayer::Clear() {
  commands_.clear();
  answers_.clear();
  next_ = 0;
  lastCommandMs_ = 0;
  heldKeys_.clear();
  nextRepeatMs_ = UINT64_MAX;
}

uint64_t ScriptPlayer::NextEventMs() const {
  uint64_t next = next_ < commands_.size() ? commands_[next_].timeMs : UINT64_MAX;
  return std::min(next, nextRepeatMs_);
}

bool ScriptPlayer::Finished() const { return next_ >= commands_.size(); }

bool ScriptPlayer::RunNext(uint64_t nowMs) {
  uint64_t commandTime = next_ < commands_.size() ? commands_[next_].timeMs : UINT64_MAX;
  if (nextRepeatMs_ <= nowMs && nextRepeatMs_ < commandTime) {
    PostKey(heldKeys_.back(), true);
    nextRepeatMs_ += kRepeatIntervalMs;
    return true;
  }
  if (commandTime > nowMs) return false;
  const ScriptCommand& command = commands_[next_++];
  if (command.kind == ScriptCommand::Kind::KeyDown) {
    PressKey(command.virtualKey, command.timeMs);
  } else if (command.kind == ScriptCommand::Kind::KeyUp) {
    ReleaseKey(command.virtualKey, command.timeMs);
  } else {
    Dispatch(command);
  }
  return true;
}

bool ScriptPlayer::TakeAnswer(ScriptCommand& answer) {
  if (answers_.empty()) return false;
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

void ScriptPlayer::PressKey(uint32_t virtualKey, uint64_t nowMs) {
  heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), virtualKey), heldKeys_.end());
  heldKeys_.push_back(virtualKey);
  nextRepeatMs_ = nowMs + kRepeatDelayMs;
  PostKey(virtualKey, true);
}

void ScriptPlayer::ReleaseKey(uint32_t virtualKey, uint64_t nowMs) {
  bool wasRepeating = !heldKeys_.empty() && heldKeys_.back() == virtualKey;
  heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), virtualKey), heldKeys_.end());
  if (heldKeys_.empty()) {
    nextRepeatMs_ = UINT64_MAX;
  } else if (wasRepeating) {
    nextRepeatMs_ = nowMs + kRepeatDelayMs;  // a key still held takes over the repeat
  }
  PostKey(virtualKey, false);
}

void ScriptPlayer::Dispatch(const ScriptCommand& command) {
  switch (command.kind) {
    case ScriptCommand::Kind::Move:
      PostPointerMove(command.x, command.y);
      break;
    case ScriptCommand::Kind::ButtonDown:
    case ScriptCommand::Kind::ButtonUp:
      PostButton(command.rightButton ? MouseButton::Right : MouseButton::Left,
                 command.kind == ScriptCommand::Kind::ButtonDown);
      break;
    case ScriptCommand::Kind::Shot: {
      std::string error;
      if (!SaveVisiblePagePng(command.file.c_str(), error)) ReportFailure("shot " + command.file, error);
      break;
    }
    case ScriptCommand::Kind::Close:
      PostClose();
      break;
    case ScriptCommand::Kind::Heap: {
      // Counted before anything is written, so that the line itself costs nothing.
      const uint64_t bytes = HeapBytesInUse();
      std::fprintf(stderr, "heap: %" PRIu64 " %" PRIu64 "\n", command.timeMs, bytes);
      std::fflush(stderr);
      break;
    }
    default:
      break;
  }
}

}  // namespace lockstep::platform
