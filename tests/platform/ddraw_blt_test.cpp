// Blt and BltFast as the game uses them: copies, keyed copies, stretches, fills, and
// the cutting of rectangles to the surface and to clip lists.
#include "ddraw_fixture.h"

#include <cstdio>
#include <optional>
#include <string>

namespace lockstep::testing {
namespace {

struct Range {
  uint8_t low;
  uint8_t high;
};

// What a blit should leave: the picture before, with every destination pixel inside the
// rectangle, the surface and the clip list taking its source pixel unless keyed.
Picture Expected(const Picture& before, const Picture& source, const RECT& d, const RECT& s,
                 const std::vector<RECT>* clip, std::optional<Range> keyRange) {
  Picture after = before;
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      if (x < d.left || x >= d.right || y < d.top || y >= d.bottom) continue;
      if (clip != nullptr) {
        bool inside = false;
        for (const RECT& r : *clip) inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        if (!inside) continue;
      }
      const uint8_t value = source.At(static_cast<int>(s.left + (x - d.left) * sw / dw),
                                      static_cast<int>(s.top + (y - d.top) * sh / dh));
      if (keyRange && value >= keyRange->low && value <= keyRange->high) continue;
      after.pixels[static_cast<size_t>(y) * after.width + x] = value;
    }
  }
  return after;
}

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250); }

std::string Describe(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld,%ld,%ld,%ld)", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

using BltTest = DirectDrawTest;

TEST_F(BltTest, ATileCopiesUnchanged) {
  LPDIRECTDRAWSURFACE tile = MakeSurface(32, 32);
  LPDIRECTDRAWSURFACE stage = MakeSurface(640, 480);
  Paint(tile, Pattern);
  RECT from{0, 0, 32, 32};
  RECT to{96, 160, 128, 192};
  ASSERT_EQ(stage->Blt(&to, tile, &from, DDBLT_WAIT, nullptr), DD_OK);
  Picture picture = ReadPicture(stage);
  EXPECT_EQ(picture.pixels, Expected(Picture{640, 480, std::vector<uint8_t>(640 * 480)}, ReadPicture(tile), to, from,
                                     nullptr, std::nullopt)
                                .pixels);
  EXPECT_EQ(picture.At(96, 160), Pattern(0, 0));
  EXPECT_EQ(picture.At(127, 191), Pattern(31, 31));
  tile->Release();
  stage->Release();
}

TEST_F(BltTest, KeyedCopiesLeaveTheKeyedPixelsOut) {
  struct Case {
    DWORD low, high;
    Range range;
  };
  // The game's two keys, a range, and values beyond 8 bits, of which only the low 8 count.
  const Case cases[] = {{0, 0, {0, 0}}, {0xFFFFFF, 0xFFFFFF, {255, 255}}, {5, 9, {5, 9}}, {0x105, 0x109, {5, 9}}};
  for (const Case& c : cases) {
    LPDIRECTDRAWSURFACE sprite = MakeSurface(32, 32);
    LPDIRECTDRAWSURFACE back = MakeSurface(64, 64);
    Paint(sprite, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : (x * 5 + y) % 256; });
    Paint(back, [](int x, int y) { return 100 + (x ^ y) % 50; });
    DDCOLORKEY colorKey{c.low, c.high};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &colorKey), DD_OK);
    const Picture before = ReadPicture(back);
    RECT from{0, 0, 32, 32};
    RECT to{10, 20, 42, 52};
    ASSERT_EQ(back->Blt(&to, sprite, &from, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(ReadPicture(back).pixels, Expected(before, ReadPicture(sprite), to, from, nullptr, c.range).pixels)
        << "key " << c.low << ".." << c.high;
    // Without DDBLT_KEYSRC the key plays no part.
    ASSERT_EQ(back->Blt(&to, sprite, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ReadPicture(back).pixels, Expected(before, ReadPicture(sprite), to, from, nullptr, std::nullopt).pixels);
    sprite->Release();
    back->Release();
  }
}

TEST_F(BltTest, AGlyphDrawnTwiceAsLargeShowsEachPixelAsATwoByTwoBlock) {
  LPDIRECTDRAWSURFACE font = MakeSurface(640, 48);
  LPDIRECTDRAWSURFACE back = MakeSurface(640, 480);
  Paint(font, Pattern);
  RECT cell{48, 24, 72, 48};
  RECT to{200, 100, 248, 148};
  ASSERT_EQ(back->Blt(&to, font, &cell, DDBLT_WAIT, nullptr), DD_OK);
  const Picture picture = ReadPicture(back);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) ASSERT_EQ(picture.At(200 + x, 100 + y), Pattern(48 + x / 2, 24 + y / 2)) << x << "," << y;
  }
  EXPECT_EQ(picture.At(199, 100), 0);
  EXPECT_EQ(picture.At(248, 147), 0);
  font->Release();
  back->Release();
}

// The ending's mosaic: shrink into a temporary surface, enlarge back.
void Mosaic(LPDIRECTDRAW ddraw, LPDIRECTDRAWSURFACE surface, RECT area, int block) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  DDSURFACEDESC desc = EmptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = static_cast<DWORD>(w);
  desc.dwHeight = static_cast<DWORD>(h);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  LPDIRECTDRAWSURFACE temporary = nullptr;
  ASSERT_EQ(ddraw->CreateSurface(&desc, &temporary, nullptr), DD_OK);
  RECT small{0, 0, w / block, h / block};
  ASSERT_EQ(temporary->Blt(&small, surface, &area, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(surface->Blt(&area, temporary, &small, DDBLT_WAIT, nullptr), DD_OK);
  temporary->Release();
}

TEST_F(BltTest, TheMosaicGivesUniformBlocksOfTheirFirstPixel) {
  LPDIRECTDRAWSURFACE back = MakeSurface(640, 480);
  Paint(back, Pattern);
  const Picture original = ReadPicture(back);
  Mosaic(ddraw_, back, RECT{0, 0, 640, 480}, 20);
  const Picture picture = ReadPicture(back);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.At(x, y), original.At(x / 20 * 20, y / 20 * 20)) << x << "," << y;
  }
  back->Release();
}

TEST_F(BltTest, AMosaicOfPartOfTheScreenTouchesOnlyThatPart) {
  LPDIRECTDRAWSURFACE back = MakeSurface(640, 480);
  Paint(back, Pattern);
  const Picture original = ReadPicture(back);
  Mosaic(ddraw_, back, RECT{100, 100, 160, 130}, 10);
  const Picture picture = ReadPicture(back);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 100 && x < 160 && y >= 100 && y < 130;
      const uint8_t expected = inside ? original.At(100 + (x - 100) / 10 * 10, 100 + (y - 100) / 10 * 10) : original.At(x, y);
      ASSERT_EQ(picture.At(x, y), expected) << x << "," << y;
    }
  }
  back->Release();
}

TEST_F(BltTest, FillingTheStatusStripSetsRowsZeroToSixtyThreeOnly) {
  LPDIRECTDRAWSURFACE stage = MakeSurface(640, 480);
  Paint(stage, [](int, int) { return 3; });
  RECT strip{0, 0, 640, 64};
  ASSERT_EQ(FillRect(stage, &strip, 0xFFFFFF), DD_OK);
  const Picture picture = ReadPicture(stage);
  for (int y = 0; y < 66; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(picture.At(x, y), y < 64 ? 255 : 3) << x << "," << y;
  }
  ASSERT_EQ(FillRect(stage, nullptr, 0x1234), DD_OK);
  const Picture all = ReadPicture(stage);
  EXPECT_EQ(std::count(all.pixels.begin(), all.pixels.end(), 0x34), 640 * 480);
  stage->Release();
}

// Rectangles at and over every edge of a 64 x 48 surface, with no clipper, with one that
// covers the surface (a blit wholly inside it takes the short way), with one of a single
// rectangle inside the surface (a blit inside the surface but over that rectangle's edge
// must still be cut) and with one of two rectangles.
struct ClipCase {
  const char* what;
  RECT to;
};

class ClippedBltTest : public DirectDrawTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClippedBltTest, WritesOnlyWhereRectangleSurfaceAndClipListMeet) {
  const RECT to = GetParam().to;
  const std::vector<RECT> wholeSurface{{0, 0, 64, 48}};
  const std::vector<RECT> innerPart{{16, 12, 50, 40}};
  const std::vector<RECT> twoParts{{0, 0, 20, 48}, {40, 10, 64, 30}};
  const std::vector<const std::vector<RECT>*> clips{nullptr, &wholeSurface, &innerPart, &twoParts};
  LPDIRECTDRAWSURFACE tile = MakeSurface(32, 32);
  Paint(tile, Pattern);
  const Picture source = ReadPicture(tile);
  for (const std::vector<RECT>* clip : clips) {
    for (const RECT from : {RECT{0, 0, 32, 32}, RECT{4, 8, 28, 20}}) {
      // Copies where the sizes match, stretches where they do not.
      for (bool fill : {false, true}) {
        LPDIRECTDRAWSURFACE dest = MakeSurface(64, 48);
        Paint(dest, [](int x, int y) { return 200 + (x + y) % 5; });
        LPDIRECTDRAWCLIPPER clipper = clip != nullptr ? MakeClipper(*clip) : nullptr;
        if (clipper != nullptr) {
          ASSERT_EQ(dest->SetClipper(clipper), DD_OK);
        }
        const Picture before = ReadPicture(dest);
        RECT target = to;
        RECT part = from;
        Picture expected;
        if (fill) {
          ASSERT_EQ(FillRect(dest, &target, 9), DD_OK);
          Picture solid{32, 32, std::vector<uint8_t>(32 * 32, 9)};
          expected = Expected(before, solid, to, RECT{0, 0, 32, 32}, clip, std::nullopt);
        } else {
          ASSERT_EQ(dest->Blt(&target, tile, &part, DDBLT_WAIT, nullptr), DD_OK);
          expected = Expected(before, source, to, from, clip, std::nullopt);
        }
        EXPECT_EQ(ReadPicture(dest).pixels, expected.pixels)
            << GetParam().what << (fill ? " fill" : " blit from ") << Describe(from) << " to " << Describe(to)
            << (clip == nullptr            ? " without a clipper"
                : clip == &wholeSurface    ? " clipped to the surface"
                : clip == &innerPart       ? " clipped to one rectangle inside it"
                                           : " clipped to two parts");
        if (clipper != nullptr) clipper->Release();
        dest->Release();
      }
    }
  }
  tile->Release();
}

INSTANTIATE_TEST_SUITE_P(Blt, ClippedBltTest,
                         ::testing::Values(ClipCase{"inside", {10, 8, 42, 40}}, ClipCase{"over_left", {-12, 4, 20, 36}},
                                           ClipCase{"over_top", {4, -10, 36, 22}},
                                           ClipCase{"over_right", {50, 4, 82, 36}},
                                           ClipCase{"over_bottom", {4, 30, 36, 62}},
                                           ClipCase{"over_all_four", {-20, -20, 90, 70}},
                                           ClipCase{"wholly_left", {-40, 4, -8, 36}},
                                           ClipCase{"wholly_above", {4, -40, 36, -8}},
                                           ClipCase{"wholly_right", {64, 4, 96, 36}},
                                           ClipCase{"wholly_below", {4, 48, 36, 80}}),
                         [](const ::testing::TestParamInfo<ClipCase>& param) { return std::string(param.param.what); });

TEST_F(BltTest, AClippedStretchLooksExactlyLikeThatPartOfTheWholeStretch) {
  LPDIRECTDRAWSURFACE glyph = MakeSurface(24, 24);
  Paint(glyph, Pattern);
  // The whole stretch, far inside a large surface...
  LPDIRECTDRAWSURFACE large = MakeSurface(200, 200);
  RECT from{0, 0, 24, 24};
  RECT whole{50, 50, 103, 91};  // 53 x 41: no whole multiple either way
  ASSERT_EQ(large->Blt(&whole, glyph, &from, DDBLT_WAIT, nullptr), DD_OK);
  const Picture reference = ReadPicture(large);
  // ...and the same stretch over each edge of a small one and through a clip list.
  const RECT placements[] = {{-20, -11, 33, 30}, {-3, 4, 50, 45}, {10, -30, 63, 11}};
  for (const RECT& to : placements) {
    for (bool clipped : {false, true}) {
      LPDIRECTDRAWSURFACE small = MakeSurface(40, 32);
      LPDIRECTDRAWCLIPPER clipper = clipped ? MakeClipper({{5, 3, 17, 29}, {25, 0, 40, 10}}) : nullptr;
      if (clipper != nullptr) small->SetClipper(clipper);
      RECT target = to;
      ASSERT_EQ(small->Blt(&target, glyph, &from, DDBLT_WAIT, nullptr), DD_OK);
      const Picture picture = ReadPicture(small);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 40; ++x) {
          const bool inRect = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
          const bool inClip = !clipped || (x >= 5 && x < 17 && y >= 3 && y < 29) || (x >= 25 && y < 10);
          const uint8_t expected =
              inRect && inClip ? reference.At(whole.left + x - to.left, whole.top + y - to.top) : 0;
          ASSERT_EQ(picture.At(x, y), expected) << Describe(to) << (clipped ? " clipped" : "") << " at " << x << "," << y;
        }
      }
      if (clipper != nullptr) clipper->Release();
      small->Release();
    }
  }
  glyph->Release();
  large->Release();
}

TEST_F(BltTest, BadRectanglesAreRefusedAndChangeNothing) {
  LPDIRECTDRAWSURFACE tile = MakeSurface(32, 32);
  LPDIRECTDRAWSURFACE dest = MakeSurface(64, 64);
  Paint(tile, Pattern);
  struct Case {
    const char* what;
    RECT to;
    RECT from;
  };
  const Case cases[] = {
      {"source beyond the right", {0, 0, 32, 32}, {8, 0, 40, 32}},
      {"source above the top", {0, 0, 32, 32}, {0, -1, 32, 31}},
      {"empty source", {0, 0, 32, 32}, {5, 5, 5, 20}},
      {"inverted source", {0, 0, 32, 32}, {20, 0, 10, 32}},
      {"empty destination", {10, 10, 10, 40}, {0, 0, 32, 32}},
      {"inverted destination", {10, 40, 40, 10}, {0, 0, 32, 32}},
  };
  for (const Case& c : cases) {
    RECT to = c.to;
    RECT from = c.from;
    EXPECT_EQ(dest->Blt(&to, tile, &from, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT) << c.what;
  }
  RECT inverted{10, 40, 40, 10};
  EXPECT_EQ(FillRect(dest, &inverted, 5), DDERR_INVALIDRECT);
  const Picture picture = ReadPicture(dest);
  EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0), 64 * 64);
  tile->Release();
  dest->Release();
}

TEST_F(BltTest, FlagsAndRecordsThatCannotBeUsedAreRefused) {
  LPDIRECTDRAWSURFACE tile = MakeSurface(8, 8);
  LPDIRECTDRAWSURFACE dest = MakeSurface(8, 8);
  EXPECT_EQ(dest->Blt(nullptr, tile, nullptr, DDBLT_WAIT | DDBLT_ROP, nullptr), DDERR_UNSUPPORTED);
  EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
  DDBLTFX fx{};
  fx.dwSize = 100;  // the 32-bit record's size; ours holds 64-bit pointers
  EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
  tile->Release();
  dest->Release();
}

TEST_F(BltTest, ACopyWithinOneSurfaceIsRightWhereSourceAndDestinationOverlap) {
  // Moves and stretches in every direction, as if through a separate buffer: down, up,
  // straight up, sideways both ways (on the source's own rows, narrow and wider than any
  // vector), diagonally, over the surface's edge, whole rows down and up (one block in
  // memory), and stretched; without a clipper, with one rectangle cutting the move and
  // with two.
  struct Case {
    RECT to;
    RECT from;
  };
  const Case cases[] = {{{13, 12, 53, 42}, {10, 10, 50, 40}}, {{7, 8, 47, 38}, {10, 10, 50, 40}},
                        {{10, 5, 50, 35}, {10, 10, 50, 40}}, {{15, 10, 55, 40}, {10, 10, 50, 40}},
                        {{5, 10, 45, 40}, {10, 10, 50, 40}}, {{6, 14, 46, 44}, {10, 10, 50, 40}},
                        {{100, 30, 140, 60}, {80, 10, 120, 40}}, {{15, 10, 115, 40}, {10, 10, 110, 40}},
                        {{5, 20, 105, 50}, {10, 20, 110, 50}}, {{0, 6, 128, 40}, {0, 2, 128, 36}},
                        {{0, 0, 128, 30}, {0, 5, 128, 35}}, {{2, 2, 62, 50}, {10, 10, 50, 40}},
                        {{20, 20, 40, 35}, {10, 10, 50, 40}}};
  const std::vector<RECT> oneRectangle{{12, 11, 40, 36}};
  const std::vector<RECT> twoRectangles{{0, 0, 30, 64}, {34, 20, 64, 40}};
  for (const Case& c : cases) {
    for (const std::vector<RECT>* clip : {static_cast<const std::vector<RECT>*>(nullptr), &oneRectangle, &twoRectangles}) {
      for (bool keyed : {false, true}) {
        LPDIRECTDRAWSURFACE surface = MakeSurface(128, 64);
        Paint(surface, [](int x, int y) { return (x * 3 + y * 11) % 256; });
        DDCOLORKEY colorKey{0, 5};
        if (keyed) surface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
        LPDIRECTDRAWCLIPPER clipper = clip != nullptr ? MakeClipper(*clip) : nullptr;
        if (clipper != nullptr) {
          ASSERT_EQ(surface->SetClipper(clipper), DD_OK);
        }
        const Picture before = ReadPicture(surface);
        RECT to = c.to;
        RECT from = c.from;
        ASSERT_EQ(surface->Blt(&to, surface, &from, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), nullptr), DD_OK);
        const std::optional<Range> range = keyed ? std::optional<Range>(Range{0, 5}) : std::nullopt;
        EXPECT_EQ(ReadPicture(surface).pixels, Expected(before, before, c.to, c.from, clip, range).pixels)
            << Describe(c.from) << " to " << Describe(c.to) << (keyed ? " keyed" : "")
            << (clip == nullptr ? "" : clip == &oneRectangle ? " clipped to one rectangle" : " clipped to two");
        if (clipper != nullptr) clipper->Release();
        surface->Release();
      }
    }
  }
}

TEST_F(BltTest, BltFastCopiesUnclippedWithOrWithoutTheSourceKey) {
  LPDIRECTDRAWSURFACE tile = MakeSurface(16, 16);
  LPDIRECTDRAWSURFACE dest = MakeSurface(64, 64);
  Paint(tile, [](int x, int y) { return (x + y) % 4 == 0 ? 0 : x + 16 * y; });
  Paint(dest, [](int, int) { return 250; });
  DDCOLORKEY colorKey{0, 0};
  tile->SetColorKey(DDCKEY_SRCBLT, &colorKey);
  const Picture before = ReadPicture(dest);
  const Picture source = ReadPicture(tile);
  ASSERT_EQ(dest->BltFast(8, 4, tile, nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
  Picture expected = Expected(before, source, RECT{8, 4, 24, 20}, RECT{0, 0, 16, 16}, nullptr, Range{0, 0});
  RECT part{4, 4, 12, 12};
  ASSERT_EQ(dest->BltFast(40, 40, tile, &part, DDBLTFAST_NOCOLORKEY), DD_OK);
  expected = Expected(expected, source, RECT{40, 40, 48, 48}, part, nullptr, std::nullopt);
  EXPECT_EQ(ReadPicture(dest).pixels, expected.pixels);

  // It never clips: what does not fit is refused, and a surface with a clipper takes Blt.
  EXPECT_EQ(dest->BltFast(50, 0, tile, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  EXPECT_EQ(dest->BltFast(static_cast<DWORD>(-4), 0, tile, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  EXPECT_EQ(dest->BltFast(0, 0, tile, nullptr, DDBLTFAST_DESTCOLORKEY), DDERR_UNSUPPORTED);
  LPDIRECTDRAWCLIPPER clipper = MakeClipper({{0, 0, 64, 64}});
  dest->SetClipper(clipper);
  EXPECT_EQ(dest->BltFast(0, 0, tile, nullptr, DDBLTFAST_WAIT), DDERR_UNSUPPORTED);
  EXPECT_EQ(ReadPicture(dest).pixels, expected.pixels);
  clipper->Release();
  tile->Release();
  dest->Release();
}

TEST_F(BltTest, AClipperWithoutAClipListStopsBlits) {
  LPDIRECTDRAWSURFACE dest = MakeSurface(8, 8);
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  ASSERT_EQ(ddraw_->CreateClipper(0, &clipper, nullptr), DD_OK);
  dest->SetClipper(clipper);
  EXPECT_EQ(FillRect(dest, nullptr, 1), DDERR_NOCLIPLIST);
  // Bound to a window it clips to the display, which the window covers.
  HWND window = MakeWindow();
  ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
  EXPECT_EQ(SetClipRects(clipper, {{0, 0, 4, 4}}), DDERR_CLIPPERISUSINGHWND);
  EXPECT_EQ(FillRect(dest, nullptr, 1), DD_OK);
  const Picture picture = ReadPicture(dest);
  EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 1), 64);
  clipper->Release();
  dest->Release();
}

TEST_F(BltTest, AClipListReadsBackAsItWasSet) {
  LPDIRECTDRAWCLIPPER clipper = MakeClipper({{0, 0, 640, 480}, {700, 0, 710, 10}});
  DWORD size = 0;
  ASSERT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DD_OK);
  EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<unsigned char> region(size);
  DWORD tooSmall = size - 1;
  EXPECT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<LPRGNDATA>(region.data()), &tooSmall), DDERR_REGIONTOOSMALL);
  ASSERT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<LPRGNDATA>(region.data()), &size), DD_OK);
  RGNDATAHEADER header;
  std::memcpy(&header, region.data(), sizeof header);
  EXPECT_EQ(header.nCount, 2u);
  EXPECT_EQ(header.iType, static_cast<DWORD>(RDH_RECTANGLES));
  EXPECT_EQ(header.rcBound.right, 710);
  RECT second;
  std::memcpy(&second, region.data() + sizeof header + sizeof(RECT), sizeof second);
  EXPECT_EQ(second.left, 700);
  // Asked about a rectangle, only what lies inside it.
  RECT within{600, 0, 705, 5};
  ASSERT_EQ(clipper->GetClipList(&within, reinterpret_cast<LPRGNDATA>(region.data()), &size), DD_OK);
  std::memcpy(&header, region.data(), sizeof header);
  EXPECT_EQ(header.nCount, 2u);
  EXPECT_EQ(header.rcBound.left, 600);
  EXPECT_EQ(header.rcBound.right, 705);

  RGNDATAHEADER bad{sizeof(RGNDATAHEADER), 2, 0, 0, {}};
  EXPECT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&bad), 0), DDERR_INVALIDCLIPLIST);
  clipper->Release();
}

}  // namespace
}  // namespace lockstep::testing
