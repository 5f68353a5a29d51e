// The ending: the lines of ".\Ending.dat" one at a time, each wiped in and sharpening out
// of a coarse mosaic, five seconds apart; the last picture stays until a key or click.
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/after_stage.h"
#include "game/ending_text.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "util/interval_timer.h"
#include "util/path_helpers.h"

std::FILE* endingFile = nullptr;
char endingLine[ENDING_LINE_SIZE] = {};
int32_t mosaicLevel = 20;

namespace {

constexpr int32_t MOSAIC_START = 20;
constexpr uint32_t MOSAIC_STEP_MS = 100;
constexpr uint32_t LINE_MS = 5000;
constexpr uint32_t WIPE_PAUSE_MS = 30;
constexpr int32_t LINE_TOP = 220;
constexpr int32_t LINE_HEIGHT = 20;
constexpr COLORREF LINE_COLOUR = 0x9B9B9B;
constexpr int32_t LINE_FONT = 0;

// The text is opened in text mode, in which a Windows line end, CR LF, reads as one
// newline; where the C runtime keeps the CR, it is folded here, so the line shows without
// it and its newline is the byte blanked.
void FoldWindowsLineEnd(char* line) {
  const size_t length = std::strlen(line);
  if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == ' ') {
    line[length - 2] = ' ';
    line[length - 1] = '\0';
  }
}

void EnterEnding() {
  if (endingFile != nullptr) std::fclose(endingFile);  // never left open, but never leaked
  endingFile = OpenDataFile(".\\Ending.dat", "r");
  endingLine[0] = '\0';
  StartTune(MUSIC_ENDING, DMUS_SEG_REPEAT_INFINITE);
  ShowCursor(FALSE);
  graphics.CreateSurface(&scratchSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  stateEntered = 0;
}

// The next line, wiped in: at most 255 bytes, its last one blanked. At the end of the
// file the previous line is drawn again.
void ShowNextLine() {
  mosaicLevel = MOSAIC_START;
  WipeVerticalBars(WIPE_PAUSE_MS);
  if (ReadEndingLine(endingFile, endingLine) != 0) FoldWindowsLineEnd(endingLine);
  graphics.FillRect(scratchSurface, 0, LINE_TOP, SCREEN_WIDTH, LINE_TOP + LINE_HEIGHT, 0);
  graphics.DrawText(scratchSurface, endingLine, 0, LINE_TOP, LINE_HEIGHT, LINE_COLOUR, LINE_FONT);
}

void LeaveEnding() {
  soundBank.Play(SOUND_PRESS, 0);
  mosaicLevel = MOSAIC_START;
  if (endingFile != nullptr) {
    std::fclose(endingFile);
    endingFile = nullptr;
  }
  musicPlayer.StopAll();
  ShowCursor(TRUE);
  BlackenBothPages();
  ReturnToTitle();
}

}  // namespace

void EndingHandler() {
  if (stateEntered != 0) EnterEnding();

  if (endingFile == nullptr || std::feof(endingFile) != 0) {
    mosaicLevel = 0;  // the end of the text: the last picture stays sharp
  } else if (CheckInterval(MOSAIC_STEP_MS, TIMER_CLOCK) != 0) {
    const int32_t level = mosaicLevel;
    --mosaicLevel;
    if (level <= 0 && CheckInterval(LINE_MS, TIMER_ENDING_LINE) != 0) ShowNextLine();
  }

  LPDIRECTDRAWSURFACE backBuffer = graphics.display.backBuffer;
  // The picture pixelated straight onto the page: the enlargement covers all of it.
  graphics.MosaicFrom(backBuffer, scratchSurface, mosaicLevel);
  graphics.Flip();

  if (key == 0 && leftButton == 0) return;
  LeaveEnding();
}
