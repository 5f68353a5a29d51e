#include "support/solved_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/bmp_files.h"
#include "support/game_data.h"
#include "support/run_program.h"

namespace lockstep::testing {

namespace {

constexpr int kStages = 5;
constexpr char kEndingShot[] = "ending.png";

// A path for the shell, in single quotes.
std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ClearShotName(int stage) { return "clear" + std::to_string(stage) + ".png"; }

RgbPicture Shot(const std::string& folder, const std::string& name) {
  RgbPicture picture;
  EXPECT_TRUE(ReadPng(folder + "/" + name, picture)) << name << " was not taken";
  if (picture.width != 640 || picture.height != 480) {
    ADD_FAILURE() << name << " is " << picture.width << " x " << picture.height;
    picture = RgbPicture{640, 480, std::vector<uint32_t>(640 * 480, 0)};
  }
  return picture;
}

}  // namespace

// A click on the title at 400 ms starts stage 1 with its set-up pass at 822 ms; a click on
// a stage-clear screen, whose banner is whole by then, starts the next stage about 1450 ms
// later (its wipe and pause). Each scripted click lies in the middle of its window, which
// on the shipped stages is 12 frames or more, so a frame either way changes nothing.
bool WholeGameScript(const std::string& archive, const std::string& folder, std::string& script,
                     std::string& error, std::vector<long>* stageStarts) {
  const std::string bin = LOCKSTEP_BIN_DIR;
  const std::string stages = folder + "/stages";
  const std::string unpack = Quoted(bin + "/lockstep-pack") + " extract " + Quoted(archive) + " " + Quoted(stages) +
                             " >/dev/null";
  if (std::system(unpack.c_str()) != 0) {
    error = "lockstep-pack could not unpack " + archive;
    return false;
  }
  std::ostringstream text;
  text << "at 400 click\n";
  long start = 822;
  if (stageStarts != nullptr) stageStarts->clear();
  long leave = 0;
  for (int stage = 1; stage <= kStages; ++stage) {
    if (stageStarts != nullptr) stageStarts->push_back(start);
    const std::string clicksFile = folder + "/clicks" + std::to_string(stage) + ".txt";
    const std::string solve = Quoted(bin + "/lockstep-solve") + " " + Quoted(stages) + " " + std::to_string(stage) +
                              " --start " + std::to_string(start) + " --script " + Quoted(clicksFile) + " >" +
                              Quoted(folder + "/solve.txt");
    if (std::system(solve.c_str()) != 0) {
      error = "stage " + std::to_string(stage) + ": " + ReadBytes(folder + "/solve.txt");
      return false;
    }
    const std::string clicks = ReadBytes(clicksFile);
    // "... cleared at frame F." in the script's first line: the frame of the last item.
    const size_t at = clicks.find("cleared at frame ");
    if (at == std::string::npos) {
      error = "stage " + std::to_string(stage) + ": the solver's script names no clearing frame:\n" + clicks;
      return false;
    }
    const long clearTime = start + std::strtol(clicks.c_str() + at + 17, nullptr, 10) * 1000 / 60;
    leave = clearTime + 4500;
    text << clicks << "at " << leave - 300 << " shot " << ClearShotName(stage) << "\nat " << leave << " click\n";
    start = leave + 1450;
  }
  text << "at " << leave + 6000 << " shot " << kEndingShot << "\nat " << leave + 6100 << " close\n";
  script = text.str();
  return true;
}

void ExpectWholeGamePlayed(const std::string& folder, const std::string& script) {
  for (int stage = 1; stage <= kStages; ++stage) {
    RgbPicture clear = Shot(folder, ClearShotName(stage));
    int white = 0;
    for (int y = 330; y < 362; ++y) {
      for (int x = 180; x < 640; ++x) white += clear.At(x, y) == kSheetWhite;
    }
    EXPECT_GT(white, 200) << "stage " << stage << " was not cleared\n" << script;
  }
  RgbPicture ending = Shot(folder, kEndingShot);
  RgbPicture last = Shot(folder, ClearShotName(kStages));
  int changed = 0;
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      changed += ending.At(x, y) != last.At(x, y);
      lit += ending.At(x, y) != 0;
    }
  }
  EXPECT_GT(changed, 20000) << "the ending did not follow the last stage";
  EXPECT_GT(lit, 1000) << "the ending is black";
}

}  // namespace lockstep::testing
