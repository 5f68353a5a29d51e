// The game's screens, one state handler each, and what start-up leaves for them.
#pragma once
#include <windows.h>

#include <cstdint>

// The program's instance: the direction cursors are loaded from its resources.
extern HINSTANCE programInstance;
// The four hand cursors by direction code: up, down, left, right.
extern HCURSOR directionCursors[4];

void StartupHandler();   // STATE_INIT
void TitleHandler();     // STATE_TITLE
void StageHandler();     // STATE_STAGE
void ClearHandler();     // STATE_CLEAR
void EndingHandler();    // STATE_ENDING
void GameOverHandler();  // STATE_GAMEOVER

// A screen's own tune from its start, the music before it stopped; nothing when the music
// did not come up. Every screen's set-up starts its tune so.
void StartTune(int32_t tune, DWORD repeats);
// Switches to the screen of state, which runs its set-up on its next pass.
void ChangeScreen(int32_t state);
// Both pages black, the visible one and the one drawn next.
void BlackenBothPages();
// The end of the ending and of the game over: the full-screen picture released, the key
// and click that left forgotten, and the title.
void ReturnToTitle();

// The wipes to black, drawn straight on the visible page in 21 growing steps with a
// pause after each: vertical bars 20 pixels apart, or horizontal ones.
void WipeVerticalBars(uint32_t pauseMs);
void WipeHorizontalBars(uint32_t pauseMs);
