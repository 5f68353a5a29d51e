// Emptying the unpack folder before each start's unpack, so that what the game finds
// there afterwards is the archive it was started with and nothing older: no file of an
// entry the new archive lacks or could not write, no ".partial" left by a run that was
// stopped part way.
#pragma once

#include "util/path_helpers.h"

struct FolderFilesRemoved {
  int removed = 0;                          // regular files deleted
  int failed = 0;                           // regular files that are still there
  char firstFailed[PATH_TEXT_SIZE] = {};    // the name of the first of those
};

// 1 when path (a Windows path text, a trailing backslash allowed) is a folder and no link.
int IsPlainFolder(const char* path);

// Deletes every regular file directly inside folder (a Windows path text) except the
// one named keepName (letter case ignored, as the file system does; null keeps none).
// Links, folders and anything else that is no regular file are left as they are and
// never followed, so nothing outside folder is touched. 1 when the folder could be
// listed (an empty one too); 0, with nothing done, when it is no folder, a link to one,
// or its path is too long.
int RemoveFolderFiles(const char* folder, const char* keepName, FolderFilesRemoved& result);
