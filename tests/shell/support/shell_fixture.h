// Helpers for the shell's tests: a headless platform with the input record cleared, the
// log's messages, and the messages the shell writes, spelled out byte by byte.
#pragma once
#include <string>
#include <vector>

#include "support/headless_platform.h"

namespace shell_test {

// "アプリケーションの初期化に失敗しました。"
inline const std::string kAppFailed =
    "\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93\x82\xcc\x8f\x89\x8a\xfa"
    "\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "ウィンドウの作成に失敗しました。"
inline const std::string kWindowFailed =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "DirectDrawの初期化に失敗しました。"
inline const std::string kDisplayFailed =
    "DirectDraw\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81\x42";

// The message lines of a log whose messages are one line each (every record is a stamp
// line and a message line).
std::vector<std::string> LogMessages(const std::string& log);

class ShellTest : public lockstep::testing::HeadlessPlatform {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> LoggedMessages() const { return LogMessages(ErrorLog()); }
};

}  // namespace shell_test
