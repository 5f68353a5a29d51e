// The whole shipped game as an input script: a click on the title, then for each of the
// five stages the clicks lockstep-solve finds for it, a shot of its clear screen and a
// click on to the next, and a shot of the ending. For the whole-game runs of the built
// program and of an installed one.
#pragma once
#include <string>
#include <vector>

namespace lockstep::testing {

// The script for the game in archive (a Data.dat); folder takes the unpacked stages and
// the solver's files. Shots "clear1.png".."clear5.png" and "ending.png" (relative: the
// folder the program is started in); the script closes the program after the last one.
// False, with what failed, when the archive cannot be unpacked or a stage not solved.
// stageStarts, when given, receives the time the script expects each stage's set-up pass.
bool WholeGameScript(const std::string& archive, const std::string& folder, std::string& script,
                     std::string& error, std::vector<long>* stageStarts = nullptr);

// Checks the shots such a run left in folder: each stage cleared (the bonus line in white
// under the banner), then the ending, neither the last clear screen nor a black page.
void ExpectWholeGamePlayed(const std::string& folder, const std::string& script);

}  // namespace lockstep::testing
