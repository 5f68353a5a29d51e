// The audio globals, in the game's order of construction: the music player before the
// sound bank, so that the sound bank's teardown runs first at exit.
#include "audio/music_player.h"
#include "audio/sound_bank.h"

MusicPlayer musicPlayer;
SoundBank soundBank;
