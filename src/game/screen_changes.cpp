// What every screen does the same way when it starts or when it is left.
#include <windows.h>
#include <ddraw.h>

#include "audio/music_player.h"
#include "draw/graphics.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"

void StartTune(int32_t tune, DWORD repeats) {
  if (musicAvailable == 0) return;
  musicPlayer.StopAll();
  musicPlayer.Play(tune, 0, 0, repeats);
}

void ChangeScreen(int32_t state) {
  stateEntered = 1;
  gameApp.SetState(state);
}

void BlackenBothPages() {
  graphics.FillSurface(graphics.display.primary, 0);
  graphics.FillSurface(graphics.display.backBuffer, 0);
}

void ReturnToTitle() {
  ReleaseSurface(&scratchSurface);
  key = 0;
  leftButton = 0;
  ChangeScreen(STATE_TITLE);
}
