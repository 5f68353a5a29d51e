#include "platform/fonts/face_lookup.h"

#if defined(__EMSCRIPTEN__)
#include "platform/core/program_path.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <cctype>
#include <map>
#include <memory>
#include <tuple>

namespace lockstep::platform::fonts {
namespace {

using QueryKey = std::tuple<std::string, int, bool, int, bool>;

std::map<QueryKey, FaceFile>& Found() {
  static std::map<QueryKey, FaceFile> found;
  return found;
}

const char* GenericName(Generic generic) {
  switch (generic) {
    case Generic::Serif:
      return "serif";
    case Generic::Sans:
      return "sans-serif";
    case Generic::Mono:
      return "monospace";
    case Generic::None:
      break;
  }
  return nullptr;
}

// A family name as fontconfig compares them: without letter case or spaces.
std::string Folded(const std::string& family) {
  std::string folded;
  for (char c : family) {
    if (c != ' ') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

struct PackedFace {
  const char* family;  // folded
  const char* file;
};
// The IPA faces by their English and Japanese names ("IPAゴシック", "IPA Pゴシック",
// "IPA明朝", "IPA P明朝").
const PackedFace kPackedFaces[] = {
    {"ipagothic", "ipag.ttf"},
    {"ipa\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "ipag.ttf"},
    {"ipapgothic", "ipagp.ttf"},
    {"ipap\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", "ipagp.ttf"},
    {"ipamincho", "ipam.ttf"},
    {"ipa\xe6\x98\x8e\xe6\x9c\x9d", "ipam.ttf"},
    {"ipapmincho", "ipamp.ttf"},
    {"ipap\xe6\x98\x8e\xe6\x9c\x9d", "ipamp.ttf"},
};

#if !defined(__EMSCRIPTEN__)
const FcChar8* Text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
#endif

}  // namespace

std::string PackedFaceFile(const FaceQuery& query) {
  const std::string family = Folded(query.family);
  for (const PackedFace& packed : kPackedFaces) {
    if (family == packed.family) return packed.file;
  }
  // A family the system lacks: fontconfig's serif is IPA Mincho, everything else IPA Gothic.
  return query.generic == Generic::Serif ? "ipam.ttf" : "ipag.ttf";
}

bool FindFace(const FaceQuery& query, FaceFile& face, std::string& why) {
  QueryKey queryKey{query.family, static_cast<int>(query.generic), query.japanese, query.weight, query.italic};
  auto known = Found().find(queryKey);
  if (known != Found().end()) {
    face = known->second;
    return true;
  }
#if defined(__EMSCRIPTEN__)
  FaceFile packed;
  const std::string program = ProgramPath();
  packed.path = program.substr(0, program.find_last_of('/') + 1) + "fonts/" + PackedFaceFile(query);
  Found()[queryKey] = packed;
  face = packed;
  (void)why;
  return true;
#else
  if (!FcInit()) {
    why = "fontconfig cannot be set up";
    return false;
  }
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  if (!pattern) {
    why = "out of memory";
    return false;
  }
  if (!query.family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, Text(query.family.c_str()));
  if (const char* generic = GenericName(query.generic)) FcPatternAddString(pattern.get(), FC_FAMILY, Text(generic));
  if (query.japanese) FcPatternAddString(pattern.get(), FC_LANG, Text("ja"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(query.weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    why = "no font is installed";
    return false;
  }
  FaceFile found;
  found.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
  FcChar8* family = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
    found.family = reinterpret_cast<const char*>(family);
  Found()[queryKey] = found;
  face = found;
  return true;
#endif
}

}  // namespace lockstep::platform::fonts
