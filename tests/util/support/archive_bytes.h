// Hand-made VolumeFile archives for the tests, byte by byte, so that broken headers can
// be written as easily as sound ones.
#pragma once
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace lockstep::testing {

// One 120-byte directory entry: name NUL-padded to 80 bytes (a name of 80 bytes or more
// is cut to 80 with no terminator), then the two numbers as "%020lld%020lld".
std::string EntryHeader(const std::string& name, long long size, long long spare = 0);

// The same with the 40 characters of the two number fields given as they stand.
std::string EntryHeaderWithNumbers(const std::string& name, const std::string& numbers);

// The magic text and a four-character count field, as given.
std::string ArchiveStart(const std::string& countField);

struct ArchiveFile {
  std::string name;
  std::string data;
};

// A sound archive of these files, in order.
std::string ArchiveOf(const std::vector<ArchiveFile>& files);


// Every regular file under root, as sorted paths relative to root.
std::vector<std::string> FilesUnder(const std::string& root);

// prefix followed by the number: "f0", "f1", ... (formatted, since g++ 12 at -O3 warns
// falsely about joining short strings).
std::string NumberedName(const char* prefix, long number);

}  // namespace lockstep::testing
