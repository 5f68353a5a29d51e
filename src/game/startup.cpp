// Start-up, the one pass of state 0: the data archive unpacked into the working folder,
// then sound, music, the palette, the game's pictures and the cursors, and the other
// screens registered. No step's failure stops it: what fails leaves what depends on it
// silent or empty. A data archive that is missing or refused is the one failure that
// would otherwise leave the player before a black screen with no word, so it is told on
// standard error.
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/state.h"
#include "util/folder_files.h"
#include "util/path_helpers.h"
#include "util/volume_file.h"

namespace {

constexpr char DATA_ARCHIVE[] = ".\\Data.dat";
constexpr char IMAGE_FILE[] = ".\\Image.bmp";
constexpr char ERROR_LOG_NAME[] = "Error.txt";  // the log, written in the working folder
constexpr int32_t FONT_HEIGHT = 48;
constexpr int32_t FONT_TOP = 192;  // in ".\Image.bmp", below the tile sheet
// Palette index 255, written as the index: on an 8-bit surface DirectDraw compares the
// colour key with the whole value, so 0xFFFFFF would match no pixel and every glyph would
// keep its white box.
constexpr DWORD FONT_KEY = 0xFF;

const char* const SOUND_FILES[] = {"press.wav", "get.wav", "cursor.wav", "gameover.wav"};
const char* const MUSIC_FILES[] = {".\\Title.mid", ".\\GameOver.mid", ".\\Clear.mid", ".\\Ending.mid",
                                   ".\\Stage01.mid"};
// Resource ids of the hands by direction code: up, down, left, right.
const int CURSOR_IDS[4] = {106, 103, 104, 105};

// The entries that unpacking skipped: how many, and the first one with its reason; and
// whether the unpack stopped because the game was asked to close.
struct SkippedEntries {
  int count = 0;
  std::string firstName;
  VolumeRefusal firstReason = VOLUME_UNPACKED;
  bool closeAsked = false;
};

// Between blocks of a large entry: a close asked for (the window's close button, or a
// signal, which the platform turns into one) stops the unpack there instead of after the
// last entry. The message stays in the queue for the main loop, which ends the game;
// WM_QUIT is found whatever the filter.
bool CloseAskedDuringUnpack(void* context) {
  MSG waiting{};
  if (!PeekMessageA(&waiting, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return false;
  static_cast<SkippedEntries*>(context)->closeAsked = true;
  return true;
}

void NoteSkippedEntry(const VolumeEntry& entry, VolumeRefusal refusal, void* context) {
  auto* skipped = static_cast<SkippedEntries*>(context);
  if (skipped->count++ == 0) {
    const void* end = std::memchr(entry.name, '\0', sizeof(entry.name));
    size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - entry.name) : sizeof(entry.name);
    skipped->firstName.assign(entry.name, length);
    skipped->firstReason = refusal;
  }
}

// The folder of the program's own file, where ".\Data.dat" is looked for.
std::string DataFolderText() {
  char folder[PATH_TEXT_SIZE];
  return ProgramFolder(folder) ? std::string(folder) : std::string("the program's folder");
}

// A code-page 932 text (the archive's own messages) in UTF-8, for the terminal.
std::string Utf8FromCodePage932(const char* text) {
  int wideLength = MultiByteToWideChar(932, 0, text, -1, nullptr, 0);
  if (wideLength <= 0) return text;
  std::unique_ptr<WCHAR[]> wide(new WCHAR[static_cast<size_t>(wideLength)]);
  MultiByteToWideChar(932, 0, text, -1, wide.get(), wideLength);
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.get(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.get(), -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(length) - 1);
  return utf8;
}

// One line on standard error when the archive could not be unpacked, or not all of it.
// archiveFound is -1 for a Data.dat that is there but no file the game may open (a pipe,
// a device).
void TellDataProblem(int archiveFound, int unpacked, const VolumeFile& volume,
                     const SkippedEntries& skipped) {
  if (archiveFound > 0 && unpacked && skipped.count == 0) return;
  std::string folder = DataFolderText();
  if (archiveFound == 0) {
    std::fprintf(stderr, "lockstep: Data.dat is missing: looked for it in %s; the game has no data to show\n",
                 folder.c_str());
  } else if (!unpacked) {
    std::string reason = volume.lastError[0] != '\0' ? Utf8FromCodePage932(volume.lastError)
                         : archiveFound < 0                    ? std::string("not a regular file that can be opened")
                         : FileSize(DATA_ARCHIVE) > MAX_VOLUME_ARCHIVE_SIZE ? std::string("larger than 64 MiB")
                                                                : std::string("it could not be read");
    std::fprintf(stderr, "lockstep: Data.dat in %s was refused: %s; nothing was unpacked\n", folder.c_str(),
                 reason.c_str());
  } else {
    std::fprintf(stderr, "lockstep: Data.dat in %s: %d of its %d entries not unpacked (first %s: %s)\n",
                 folder.c_str(), skipped.count, static_cast<int>(volume.count), skipped.firstName.c_str(),
                 VolumeRefusalText(skipped.firstReason));
  }
}

// Makes the working folder current; false, told in one line, when it cannot be.
bool EnterWorkFolder(const char* workFolder) {
  if (SetCurrentDirectoryA(workFolder)) return true;
  DWORD error = GetLastError();
  const char* why = error == ERROR_DIRECTORY       ? "it is a file, not a folder"
                    : error == ERROR_ACCESS_DENIED ? "it may not be entered"
                                                   : "it could not be made";
  std::fprintf(stderr, "lockstep: the game's working folder %s cannot be used: %s; the game stops\n", workFolder,
               why);
  return false;
}

// Unpacks the archive beside the program into "<Windows>\Temp\Data" and makes that folder
// current, so that every data file is then found by its plain name. False, told in one
// line, when that folder cannot be had: the game would otherwise read and write in the
// program's own folder. False, and nothing told, when a close stopped the unpack.
bool UnpackGameData() {
  SetExeDirectoryCurrent();
  char windowsFolder[PATH_TEXT_SIZE] = {};
  UINT windowsLength = GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
  char* baseName = BaseNameWithoutExtension(DATA_ARCHIVE);
  char workFolder[PATH_TEXT_SIZE] = {};
  int workLength = std::snprintf(workFolder, sizeof(workFolder), "%s\\Temp\\%s", windowsFolder, baseName);
  // Only a folder named whole is emptied: without the archive's name it is the shared
  // Temp folder, and a linked Temp puts it elsewhere.
  char tempFolder[PATH_TEXT_SIZE] = {};
  std::snprintf(tempFolder, sizeof(tempFolder), "%s\\Temp", windowsFolder);  // shorter than workFolder
  const bool ownFolder = baseName[0] != '\0' && IsPlainFolder(tempFolder);
  delete[] baseName;
  // A cut path would name another folder (at worst the root's Temp).
  if (windowsLength == 0 || windowsLength >= sizeof(windowsFolder) || workLength < 0 ||
      workLength >= PATH_TEXT_SIZE) {
    std::fprintf(stderr, "lockstep: the Windows folder's path is too long for the game's paths; the game stops\n");
    return false;
  }
  auto volume = std::make_unique<VolumeFile>();  // all zero, for this pass only
  CreateDirectoryA(workFolder, nullptr);
  // Tried before anything is unpacked into it, so that the one line says what is wrong.
  if (!EnterWorkFolder(workFolder)) return false;
  SetExeDirectoryCurrent();
  // What an earlier run left (entries this archive lacks or cannot write, a stopped
  // unpack's ".partial" files) must not be played as this archive's data; the log stays.
  // One that cannot be removed would be played: the game stops rather than do that.
  FolderFilesRemoved stale;
  if (ownFolder && RemoveFolderFiles(workFolder, ERROR_LOG_NAME, stale) && stale.failed > 0) {
    std::fprintf(stderr,
                 "lockstep: %s: %d files of an earlier run cannot be removed (first %s); the game stops rather "
                 "than play them\n",
                 workFolder, stale.failed, stale.firstFailed);
    return false;
  }
  // The C runtime tells a missing file (ENOENT) from one that is there but cannot be opened.
  errno = 0;
  int archiveFound = FileExists(DATA_ARCHIVE);
  if (!archiveFound && errno != ENOENT) archiveFound = -1;
  SkippedEntries skipped;
  int unpacked = volume->ExtractAll(DATA_ARCHIVE, workFolder, NoteSkippedEntry, &skipped, CloseAskedDuringUnpack);
  if (skipped.closeAsked) return false;  // the game ends; what is left half done goes at the next start
  TellDataProblem(archiveFound, unpacked, *volume, skipped);
  return EnterWorkFolder(workFolder);
}

void BringUpAudio() {
  if (soundBank.Init(gameApp.hwnd)) {
    for (uint32_t slot = 0; slot < std::size(SOUND_FILES); ++slot) soundBank.Load(slot, SOUND_FILES[slot]);
  }
  if (musicPlayer.Init(soundBank.directSound)) {
    for (uint32_t slot = 0; slot < std::size(MUSIC_FILES); ++slot) musicPlayer.Load(slot, MUSIC_FILES[slot]);
    musicAvailable = 1;
  } else {
    musicAvailable = 0;
  }
}

void MakePictures() {
  graphics.SetPaletteFromBitmap(graphics.display.primary, IMAGE_FILE, nullptr);
  graphics.CreateSurface(&stageSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
  graphics.CreateSurface(&BitmapFont, SCREEN_WIDTH, FONT_HEIGHT);
  graphics.LoadBitmapInto(&BitmapFont, 0, 0, SCREEN_WIDTH, FONT_HEIGHT, IMAGE_FILE, 0, FONT_TOP);
  graphics.SetColorKey(BitmapFont, FONT_KEY, FONT_KEY);
  CutTileSheet();
}

}  // namespace

void StartupHandler() {
  if (!UnpackGameData()) {
    PostQuitMessage(0);  // the loop ends before this handler runs again
    return;
  }
  graphics.display = gameApp.display;
  BringUpAudio();
  MakePictures();
  ShowCursor(TRUE);  // the window was made with the pointer hidden
  for (int direction = 0; direction < 4; ++direction) {
    directionCursors[direction] = LoadCursorA(programInstance, MAKEINTRESOURCEA(CURSOR_IDS[direction]));
  }
  stateEntered = 1;
  stageNumber = 1;
  if (scratchSurface != nullptr) ReleaseSurface(&scratchSurface);
  gameApp.SetHandler(STATE_TITLE, TitleHandler);
  gameApp.SetHandler(STATE_STAGE, StageHandler);
  gameApp.SetHandler(STATE_CLEAR, ClearHandler);
  gameApp.SetHandler(STATE_ENDING, EndingHandler);
  gameApp.SetHandler(STATE_GAMEOVER, GameOverHandler);
  gameApp.SetState(STATE_TITLE);
}
