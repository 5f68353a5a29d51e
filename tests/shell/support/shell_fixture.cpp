#include "shell/support/shell_fixture.h"

#include "shell/input_state.h"
#include "shell/state.h"

namespace shell_test {

namespace {

void ClearInput() {
  key = mouseX = mouseY = leftButton = rightButton = activation = sizeType = 0;
  stateEntered = 0;
}

}  // namespace

std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> messages;
  size_t start = 0;
  bool stampLine = true;
  for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    if (!stampLine) messages.push_back(log.substr(start, end - start));
    stampLine = !stampLine;
  }
  return messages;
}

void ShellTest::SetUp() {
  HeadlessPlatform::SetUp();
  ClearInput();
}

void ShellTest::TearDown() {
  ClearInput();
  HeadlessPlatform::TearDown();
}

}  // namespace shell_test
