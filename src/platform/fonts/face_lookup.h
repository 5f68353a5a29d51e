// Finding a font file for a family through fontconfig. A family that is not installed
// gives fontconfig's nearest match, which for Japanese text means the nearest font that
// covers Japanese. A build without fontconfig (the browser's) packs the four IPA faces in
// the folder fonts/ beside the program and picks among them as fontconfig picks on a
// Debian system that has them.
#pragma once
#include <string>

namespace lockstep::platform::fonts {

enum class Generic { None, Serif, Sans, Mono };

struct FaceQuery {
  std::string family;  // UTF-8; may be empty
  Generic generic = Generic::None;  // tried after the family
  bool japanese = true;
  int weight = 400;    // 1 to 1000, as Windows weights
  bool italic = false;
};

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;  // what fontconfig found
};

// The packed face's file name ("ipag.ttf", "ipagp.ttf", "ipam.ttf" or "ipamp.ttf") for a
// query: the IPA face fontconfig matches for it.
std::string PackedFaceFile(const FaceQuery& query);

// False when no font can be found at all (why says so). Results are kept, so asking
// again costs no fontconfig call.
bool FindFace(const FaceQuery& query, FaceFile& face, std::string& why);

}  // namespace lockstep::platform::fonts
