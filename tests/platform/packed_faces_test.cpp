// A build without fontconfig (the browser's) packs the four IPA faces and picks among
// them itself; it must pick what fontconfig picks here for every query the game and its
// dialogs make, or its text would be drawn in another face.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fonts/face_lookup.h"

namespace lockstep {
namespace {

using platform::fonts::FaceQuery;
using platform::fonts::Generic;

TEST(PackedFaces, PickWhatFontconfigPicks) {
  const char* families[] = {"IPAPGothic", "IPAGothic", "IPAPMincho", "IPAMincho", "IPA Gothic",
                            "IPA\xe6\x98\x8e\xe6\x9c\x9d", "Arial", ""};
  const Generic generics[] = {Generic::None, Generic::Serif, Generic::Sans, Generic::Mono};
  for (const char* family : families) {
    for (Generic generic : generics) {
      for (int weight : {400, 700}) {
        FaceQuery query;
        query.family = family;
        query.generic = generic;
        query.weight = weight;
        platform::fonts::FaceFile found;
        std::string why;
        ASSERT_TRUE(platform::fonts::FindFace(query, found, why)) << why;
        // Debian reaches the IPA faces through links of its own.
        const std::string file = std::filesystem::canonical(found.path).filename().string();
        EXPECT_EQ(platform::fonts::PackedFaceFile(query), file)
            << "'" << family << "', generic " << static_cast<int>(generic) << ", weight " << weight;
      }
    }
  }
}

}  // namespace
}  // namespace lockstep
