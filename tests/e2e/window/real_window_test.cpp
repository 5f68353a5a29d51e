// The real game in a real window, played as a person plays it: on an X server of the
// test's own (Xvfb), xdotool clicks the title, moves the pointer around the marker, clicks
// the stage until no click is left, answers the message box with Enter, goes back to the
// title with Escape and quits with Escape; ImageMagick's import takes the screenshots.
// Each screenshot, brought back to the 640 x 480 display by the whole step the window
// scales it by, is checked against what the headless driver draws at the same moment of
// the same game; the pointer's picture is asked of the X server and checked against the
// game's own hand cursors; the sound goes through SDL's disk audio driver into a file
// that is checked against the headless driver's capture. Once in each of full screen and
// a window, with Alt+Enter in between.
//
// Nothing here waits for a fixed time: every step polls for the picture, the pointer or
// the window it expects, with a generous limit, so that a loaded machine only makes the
// run slower. LOCKSTEP_KEEP_RUNS=1 keeps the run's folder (screenshots, audio) to look at.
#include <windows.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/user32/message_box_picture.h"
#include "support/case_name.h"
#include "support/fingertip.h"
#include "support/headless_platform.h"
#include "support/icon_pictures.h"
#include "support/run_program.h"
#include "support/screen_pointer.h"
#include "support/xvfb.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

// A screen on which the whole screen and a window scale the 640 x 480 display
// differently: full screen by 2 with a black border all round, a window by 1.
constexpr int kScreenWidth = 1400;
constexpr int kScreenHeight = 1050;
constexpr int kDisplayWidth = 640;
constexpr int kDisplayHeight = 480;
constexpr int kFullScreenScale = 2;
constexpr int kWindowScale = 1;

// Limits for what a loaded machine may take: a screenshot alone can take seconds there.
constexpr int kScreenTimeoutMs = 90000;
constexpr int kPointerTimeoutMs = 30000;

// The first stage of the shipped data allows this many clicks (checked against its source).
constexpr int kStageClicks = 3;

// The four sides of the marker, as the game numbers its directions, and the hand cursor
// (a resource of the program) that each one shows.
enum Side { kUp, kDown, kLeft, kRight };
constexpr std::array<int, 4> kHandCursor = {106, 103, 104, 105};
constexpr std::array<const char*, 4> kSideName = {"up", "down", "left", "right"};
// The way each hand's finger points, y down the screen.
constexpr std::array<int, 4> kSideDx = {0, 0, -1, 1};
constexpr std::array<int, 4> kSideDy = {-1, 1, 0, 0};

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The marker's cell corner, the point the pointer's side is measured from, as the stage
// source draws it ('M' in the grid).
Point ReadMarker(std::string& why) {
  std::ifstream source(std::string(LOCKSTEP_GAME_DATA) + "/stages/stage01.txt");
  std::string line;
  int row = 0;
  while (std::getline(source, line)) {
    if (line.rfind("//", 0) == 0 || line.empty() || line.size() != 20) continue;
    size_t column = line.find('M');
    if (column != std::string::npos) return Point{static_cast<int>(column) * 32, 64 + row * 32};
    ++row;
  }
  why = "no marker in data/stages/stage01.txt";
  return Point{};
}

// Where the pointer goes on each side: well inside its quarter, away from the diagonals,
// and clear of the rows the walkers of the first stage keep to.
Point AroundMarker(Point marker, Side side) {
  switch (side) {
    case kUp: return {marker.x + 5, marker.y - 50};
    case kDown: return {marker.x + 5, marker.y + 50};
    case kLeft: return {marker.x - 50, marker.y + 5};
    case kRight: return {marker.x + 50, marker.y + 5};
  }
  return marker;
}

// The rows of the field the walkers of the first stage keep to: they start there going
// right, and the test only ever turns them left or right; nothing else lies on them.
constexpr std::array<int, 1> kWalkerRows = {6};

// What the test takes of stage 1 from its source, or why the source says otherwise.
std::string StageOneDiffers() {
  std::ifstream source(std::string(LOCKSTEP_GAME_DATA) + "/stages/stage01.txt");
  std::string line;
  std::vector<int> rows;
  int clicks = -1;
  int row = 0;
  std::string itemRows;
  while (std::getline(source, line)) {
    int sprite = 0, column = 0, walkerRow = 0;
    if (std::sscanf(line.c_str(), "walker %d %d %d", &sprite, &column, &walkerRow) == 3) rows.push_back(walkerRow);
    std::sscanf(line.c_str(), "clicks %d", &clicks);
    if (line.rfind("//", 0) == 0 || line.size() != 20) continue;
    if (line.find('*') != std::string::npos) itemRows += " " + std::to_string(row);
    ++row;
  }
  std::string why;
  if (clicks != kStageClicks) why += "it allows " + std::to_string(clicks) + " clicks; ";
  if (rows != std::vector<int>(kWalkerRows.begin(), kWalkerRows.end())) why += "its walkers keep to other rows; ";
  for (int walkerRow : kWalkerRows) {
    if (itemRows.find(" " + std::to_string(walkerRow)) != std::string::npos) why += "an item lies on a walker's row; ";
  }
  return why.empty() ? why : "data/stages/stage01.txt is not the stage this test knows: " + why;
}

// Where the display shows on the screen: the largest whole step that fits the window,
// centred in it.
struct Shown {
  int left = 0;
  int top = 0;
  int scale = 1;
  int windowWidth = 0;
  int windowHeight = 0;
  Point Screen(Point display) const { return {left + display.x * scale, top + display.y * scale}; }
  bool FullScreen() const { return windowWidth == kScreenWidth && windowHeight == kScreenHeight; }
};

Shown FromWindow(int x, int y, int width, int height) {
  Shown shown;
  shown.windowWidth = width;
  shown.windowHeight = height;
  shown.scale = std::max(1, std::min(width / kDisplayWidth, height / kDisplayHeight));
  shown.left = x + (width - kDisplayWidth * shown.scale) / 2;
  shown.top = y + (height - kDisplayHeight * shown.scale) / 2;
  return shown;
}

// A screenshot brought back to the display's pixels. A display pixel whose screen block is
// not of one colour (a scaler that filters, a picture torn between two frames) is marked
// uneven and never matches.
struct Seen {
  RgbPicture display;
  std::vector<bool> uneven;
  bool borderBlack = true;  // full screen: everything round the display is black
  Rect mask;                // the pointer's pixels, which a screenshot may or may not hold
  bool Masked(int x, int y) const { return mask.Contains(x, y); }
  bool Matches(int x, int y, uint32_t colour) const {
    size_t at = static_cast<size_t>(y) * kDisplayWidth + x;
    return !uneven[at] && display.pixels[at] == colour;
  }
};

bool ScaleDown(const RgbPicture& screen, const Shown& shown, Seen& seen) {
  if (screen.width != kScreenWidth || screen.height != kScreenHeight) return false;
  seen.display = RgbPicture{kDisplayWidth, kDisplayHeight, std::vector<uint32_t>(kDisplayWidth * kDisplayHeight)};
  seen.uneven.assign(seen.display.pixels.size(), false);
  for (int y = 0; y < kDisplayHeight; ++y) {
    for (int x = 0; x < kDisplayWidth; ++x) {
      Point at = shown.Screen({x, y});
      if (at.x < 0 || at.y < 0 || at.x + shown.scale > screen.width || at.y + shown.scale > screen.height) return false;
      uint32_t colour = screen.At(at.x, at.y);
      bool even = true;
      for (int dy = 0; dy < shown.scale; ++dy) {
        for (int dx = 0; dx < shown.scale; ++dx) even = even && screen.At(at.x + dx, at.y + dy) == colour;
      }
      seen.display.pixels[static_cast<size_t>(y) * kDisplayWidth + x] = colour;
      seen.uneven[static_cast<size_t>(y) * kDisplayWidth + x] = !even;
    }
  }
  if (shown.FullScreen()) {
    Rect inside{shown.left, shown.top, shown.left + kDisplayWidth * shown.scale,
                shown.top + kDisplayHeight * shown.scale};
    for (int y = 0; y < screen.height && seen.borderBlack; y += 3) {
      for (int x = 0; x < screen.width; x += 3) {
        if (!inside.Contains(x, y) && screen.At(x, y) != 0) {
          seen.borderBlack = false;
          break;
        }
      }
    }
  }
  return true;
}

// How many pixels of the rectangle differ from the expected picture (masked ones apart),
// as a line for the failure message; empty when none does.
std::string Differences(const Seen& seen, const RgbPicture& expected, Rect area, const char* what,
                        const std::function<bool(int, int)>& skip = nullptr) {
  int differing = 0;
  Point first{-1, -1};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (seen.Masked(x, y) || (skip && skip(x, y))) continue;
      if (!seen.Matches(x, y, expected.At(x, y))) {
        if (differing++ == 0) first = {x, y};
      }
    }
  }
  if (differing == 0) return "";
  char line[240];
  if (seen.uneven[static_cast<size_t>(first.y) * kDisplayWidth + first.x]) {
    std::snprintf(line, sizeof line,
                  "%s: %d pixels differ, the first at (%d, %d), whose block on the screen is not of one colour "
                  "(%06X is drawn)\n",
                  what, differing, first.x, first.y, expected.At(first.x, first.y));
  } else {
    std::snprintf(line, sizeof line, "%s: %d pixels differ, the first at (%d, %d): %06X where %06X is drawn\n", what,
                  differing, first.x, first.y, seen.display.At(first.x, first.y), expected.At(first.x, first.y));
  }
  return line;
}

// What the headless driver draws, hears and says for the same game, and the game's own
// hand cursors.
struct Reference {
  RgbPicture title;
  std::array<RgbPicture, kStageClicks + 1> afterClicks;  // the stage after 0 to kStageClicks clicks
  std::vector<RgbPicture> clock;                         // the stage at every second
  std::string caption;                                   // the message box, UTF-8
  std::string text;
  int sampleRate = 0;
  std::vector<double> pressSound;  // the title's click sound, alone
  std::vector<double> clickSound;  // a stage click's sound, alone
  std::vector<double> titleTune;   // the title's music
  std::vector<double> stageTune;   // the stage's music, from the stage's start
  std::array<IconPicture, 4> hands;
};

// The display's time-of-stage digits on the status line ("TIME49": the two digits).
constexpr Rect kTimeDigits{320, 25, 360, 45};
constexpr int kStatusHeight = 64;

// The floor of a walker row, from a picture of the stage: in each column of the row the
// tile picture repeats, and at most two of the eighteen inner columns hold a walker, so
// the most common colour at each place of the tile is the floor's.
RgbPicture FloorOfRow(const RgbPicture& stage, int row) {
  RgbPicture floor{32, 32, std::vector<uint32_t>(32 * 32)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      std::map<uint32_t, int> votes;
      for (int column = 1; column < 19; ++column) ++votes[stage.At(column * 32 + x, 64 + row * 32 + y)];
      floor.pixels[static_cast<size_t>(y) * 32 + x] =
          std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    }
  }
  return floor;
}

bool InWalkerRow(int y) {
  for (int row : kWalkerRows) {
    if (y >= 64 + row * 32 && y < 96 + row * 32) return true;
  }
  return false;
}

// The stage after clicksDone clicks, as the headless driver draws it, with what the wall
// clock decides left open: where the walkers are along their rows (each row must show one
// walker, no wider than a tile), and which second the status line shows (one the
// headless run showed too).
std::string StageDifferences(const Seen& seen, const Reference& reference, int clicksDone) {
  const RgbPicture& expected = reference.afterClicks[static_cast<size_t>(clicksDone)];
  std::string problems;
  problems += Differences(seen, expected, Rect{0, kStatusHeight, kDisplayWidth, kDisplayHeight}, "the field",
                          [](int x, int y) { return InWalkerRow(y) && x >= 32 && x < 608; });
  for (int row : kWalkerRows) {
    RgbPicture floor = FloorOfRow(expected, row);
    int count = 0, leftmost = kDisplayWidth, rightmost = -1;
    for (int y = 64 + row * 32; y < 96 + row * 32; ++y) {
      for (int x = 32; x < 608; ++x) {
        if (seen.Masked(x, y) || seen.Matches(x, y, floor.At(x % 32, (y - 64) % 32))) continue;
        ++count;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
    if (count < 64 || rightmost - leftmost >= 32) {
      problems += "row " + std::to_string(row) + ": " + std::to_string(count) + " pixels off the floor between x " +
                  std::to_string(leftmost) + " and " + std::to_string(rightmost) + ", not one walker\n";
    }
  }
  problems += Differences(seen, expected, Rect{0, 0, kDisplayWidth, kStatusHeight}, "the status line",
                          [](int x, int y) { return kTimeDigits.Contains(x, y); });
  bool secondShown = false;
  auto shows = [&](const RgbPicture& picture) { return Differences(seen, picture, kTimeDigits, "the time").empty(); };
  for (const RgbPicture& picture : reference.clock) secondShown = secondShown || shows(picture);
  for (const RgbPicture& picture : reference.afterClicks) secondShown = secondShown || shows(picture);
  if (!secondShown) problems += "the time shows no second of the headless run's stage\n";
  return problems;
}

std::string TitleDifferences(const Seen& seen, const Reference& reference) {
  return Differences(seen, reference.title, Rect{0, 0, kDisplayWidth, kDisplayHeight}, "the title");
}

// The message box the layer draws for the game's message, over any page: only its frame
// is compared, since the stage behind it moves on the real run.
std::string BoxDifferences(const Seen& seen, const platform::MessageBoxPicture& box) {
  RgbPicture expected{box.Width(), box.Height(), std::vector<uint32_t>(box.Pixels().size())};
  for (size_t i = 0; i < expected.pixels.size(); ++i) expected.pixels[i] = box.Pixels()[i] & 0xFFFFFF;
  const platform::BoxRect& frame = box.Frame();
  return Differences(seen, expected, Rect{frame.left, frame.top, frame.right, frame.bottom}, "the message box");
}

// The hand at the given whole-step scale, as SDL shows it: every pixel a square.
bool PointerShows(const ScreenPointer& pointer, const IconPicture& hand, int scale) {
  if (pointer.width != hand.width * scale || pointer.height != hand.height * scale ||
      pointer.hotX != hand.hotX * scale || pointer.hotY != hand.hotY * scale) {
    return false;
  }
  for (int y = 0; y < pointer.height; ++y) {
    for (int x = 0; x < pointer.width; ++x) {
      uint32_t want = hand.At(x / scale, y / scale);
      uint32_t got = pointer.At(x, y);
      if ((want >> 24) == 0 ? (got >> 24) != 0 : got != (want | 0xFF000000u)) return false;
    }
  }
  return true;
}

// The X server's pointer has its hot spot where the hand's finger ends: at the top-left
// of the square that the fingertip's outline pixel became.
::testing::AssertionResult PointerHotSpotOnFingertip(const ScreenPointer& pointer, int scale, Side side) {
  if (scale < 1 || pointer.hotX % scale != 0 || pointer.hotY % scale != 0) {
    return ::testing::AssertionFailure() << "the hot spot (" << pointer.hotX << ", " << pointer.hotY
                                         << ") is not at the corner of a square of " << scale;
  }
  return HotSpotOnFingertip(
      pointer.width / scale, pointer.height / scale, pointer.hotX / scale, pointer.hotY / scale,
      [&](int x, int y) { return pointer.At(x * scale, y * scale); }, kSideDx[static_cast<size_t>(side)],
      kSideDy[static_cast<size_t>(side)]);
}

std::string Describe(const ScreenPointer& pointer) {
  return std::to_string(pointer.width) + " x " + std::to_string(pointer.height) + ", hot spot (" +
         std::to_string(pointer.hotX) + ", " + std::to_string(pointer.hotY) + "), " +
         std::to_string(pointer.OpaquePixels()) + " opaque pixels, at (" + std::to_string(pointer.x) + ", " +
         std::to_string(pointer.y) + ")";
}

// Sound, as one channel (the mean of left and right) of doubles.
std::vector<double> Mono(const int16_t* frames, size_t count) {
  std::vector<double> mono(count);
  for (size_t i = 0; i < count; ++i) mono[i] = (frames[2 * i] + frames[2 * i + 1]) / 2.0;
  return mono;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

uint32_t Little32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The samples of a capture (a PCM WAV, 16-bit stereo), and its rate; empty when it is not one.
std::string CaptureSamples(const std::string& path, int& rate) {
  std::string bytes = ReadBytes(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return "";
  bool format = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = Little32(bytes, at + 4);
    if (id == "fmt " && size >= 16 && at + 24 <= bytes.size()) {
      int channels = static_cast<uint8_t>(bytes[at + 10]);
      int bits = static_cast<uint8_t>(bytes[at + 22]);
      rate = static_cast<int>(Little32(bytes, at + 12));
      format = channels == 2 && bits == 16;
    }
    if (id == "data") return format ? bytes.substr(at + 8, std::min(size, bytes.size() - at - 8)) : "";
    at += 8 + size + (size & 1);
  }
  return "";
}

std::vector<double> MonoOf(const std::string& samples) {
  return Mono(reinterpret_cast<const int16_t*>(samples.data()), samples.size() / 4);
}

// The sounds of a capture that holds nothing else: stretches of sound apart by at least
// 20 ms of silence.
std::vector<std::vector<double>> SoundsOf(const std::vector<double>& mono, int rate) {
  std::vector<std::vector<double>> sounds;
  size_t gap = static_cast<size_t>(rate / 50);
  size_t i = 0;
  while (i < mono.size()) {
    while (i < mono.size() && mono[i] == 0) ++i;
    if (i == mono.size()) break;
    size_t begin = i, last = i;
    for (; i < mono.size() && i - last < gap; ++i) {
      if (mono[i] != 0) last = i;
    }
    sounds.emplace_back(mono.begin() + static_cast<ptrdiff_t>(begin), mono.begin() + static_cast<ptrdiff_t>(last) + 1);
  }
  return sounds;
}

// How well the sound shows anywhere in signal[from, to): the best normalised correlation
// of the sound with the signal under it (1 when it is there alone, near 0 where it is not),
// and the sound's gain where it matches best (the signal's projection on the sound over the
// sound's energy: 1 when it plays at the mixer's own level, whatever else plays over it).
struct SoundMatch {
  double correlation = 0;
  double gain = 0;
};
SoundMatch BestSoundMatch(const std::vector<double>& signal, int64_t from, int64_t to,
                          const std::vector<double>& sound) {
  size_t n = sound.size();
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(signal.size()));
  if (n == 0 || to - from < static_cast<int64_t>(n)) return {};
  double soundEnergy = 0;
  for (double v : sound) soundEnergy += v * v;
  double energy = 0;
  auto start = static_cast<size_t>(from);
  for (size_t i = 0; i < n; ++i) energy += signal[start + i] * signal[start + i];
  SoundMatch best;
  for (size_t at = start; at + n <= static_cast<size_t>(to); ++at) {
    if (at > start) energy += signal[at + n - 1] * signal[at + n - 1] - signal[at - 1] * signal[at - 1];
    if (energy <= soundEnergy * 1e-6) continue;
    double product = 0;
    for (size_t i = 0; i < n; ++i) product += signal[at + i] * sound[i];
    double correlation = product / std::sqrt(energy * soundEnergy);
    if (correlation > best.correlation) best = {correlation, product / soundEnergy};
  }
  return best;
}

double BestMatch(const std::vector<double>& signal, int64_t from, int64_t to, const std::vector<double>& sound) {
  return BestSoundMatch(signal, from, to, sound).correlation;
}

// The loudness of a stretch of sound in blocks of about 23 ms, as log levels.
constexpr int kBlock = 1024;
std::vector<double> Envelope(const std::vector<double>& mono, int64_t from, int64_t to) {
  std::vector<double> levels;
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(mono.size()));
  for (int64_t at = from; at + kBlock <= to; at += kBlock) {
    double energy = 0;
    for (int64_t i = at; i < at + kBlock; ++i) energy += mono[static_cast<size_t>(i)] * mono[static_cast<size_t>(i)];
    levels.push_back(std::log10(1.0 + std::sqrt(energy / kBlock)));
  }
  return levels;
}

// How well the rhythm of a stretch follows a tune: the best correlation of its loudness,
// block by block (the blocks marked out apart), with the tune's at any offset.
double BestRhythmMatch(const std::vector<double>& heard, const std::vector<bool>& out,
                       const std::vector<double>& tune) {
  double best = -1;
  for (size_t offset = 0; offset + heard.size() <= tune.size(); ++offset) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
      if (out[i]) continue;
      double a = heard[i], b = tune[offset + i];
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
      ++n;
    }
    if (n < 10) continue;
    double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 0 || vb <= 0) continue;
    best = std::max(best, (sab - sa * sb / n) / std::sqrt(va * vb));
  }
  return best;
}

// The thresholds of the sound checks. A click's sound, with the stage's music under it,
// still correlates well above 0.5 with the sound alone; music without it stays far below.
constexpr double kSoundThere = 0.6;
constexpr double kSoundAbsent = 0.35;
// How far a sound heard under another may stray from the mixer's level (gain 1).
constexpr double kGainSlack = 0.2;
// How many seconds of the stage's sound are compared with its tune.
constexpr int kStageListened = 8;

// One pass from the title through the stage and back, and where the sound file stood
// (in frames) at each of its moments.
struct Round {
  bool fullScreen = false;
  int64_t titleShown = 0;
  int64_t titleClick = 0;
  int64_t stageShown = 0;
  std::array<int64_t, kStageClicks + 1> clicks{};
  int64_t boxShown = 0;
  int64_t stageLeft = 0;  // Escape pressed on the stage
};

struct ModeCase {
  const char* name;
  bool startWindowed;
  // LOCKSTEP_RENDERER: empty for the driver's own choice, which on Xvfb (GL only in
  // software) is its own scaling into the window's surface; "gl" for SDL's GL renderer.
  const char* renderer = "";
};
void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.name; }

class RealWindow : public HeadlessPlatform, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    if (HasFatalFailure()) return;
    for (const char* program : {"Xvfb", "xdotool", "import"}) {
      if (!Installed(program)) {
        GTEST_SKIP() << program << " is not installed (Debian's xvfb, xdotool and imagemagick; scripts/install-deps)";
      }
    }
    if (!xvfb_.Start(kScreenWidth, kScreenHeight)) GTEST_SKIP() << "no X server could be started (Xvfb failed)";
    std::string why;
    marker_ = ReadMarker(why);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_EQ(StageOneDiffers(), "");
    MakeReference();
  }
  void TearDown() override {
    if (running_.pid > 0) FinishProgram(running_, 0);  // a run a failed check left behind
    xvfb_.Stop();
    if (std::getenv("LOCKSTEP_KEEP_RUNS") != nullptr) {
      fs::path kept = fs::temp_directory_path() / ("lockstep-realwindow-" + std::string(GetParam().name));
      std::error_code ignored;
      fs::remove_all(kept, ignored);
      fs::copy(Folder(), kept, fs::copy_options::recursive, ignored);
      std::printf("kept %s\n", kept.c_str());
    }
    HeadlessPlatform::TearDown();
  }

  std::string Path(const std::string& name) const { return PathIn(name); }

  // The headless runs of the same game.
  void MakeReference() {
    Reference& made = reference_;
    HINSTANCE program = GetModuleHandleA(nullptr);
    for (int side = 0; side < 4; ++side) {
      made.hands[static_cast<size_t>(side)] =
          ReadIconPicture(LoadCursorA(program, MAKEINTRESOURCEA(kHandCursor[static_cast<size_t>(side)])));
      ASSERT_TRUE(made.hands[static_cast<size_t>(side)].read) << "hand " << kSideName[static_cast<size_t>(side)];
    }

    // The pictures: the title, the stage after each click, every second of the stage,
    // and the message box of a click with none left.
    std::vector<std::pair<int, std::string>> lines;
    lines.push_back({300, "shot title.png"});
    lines.push_back({400, "click"});
    Point left = AroundMarker(marker_, kLeft), right = AroundMarker(marker_, kRight);
    lines.push_back({1500, "move " + std::to_string(left.x) + " " + std::to_string(left.y)});
    lines.push_back({1600, "shot click0.png"});
    for (int k = 1; k <= kStageClicks + 1; ++k) {
      Point at = k % 2 == 1 ? left : right;
      int t = 1600 + 1000 * k;
      lines.push_back({t - 400, "move " + std::to_string(at.x) + " " + std::to_string(at.y)});
      lines.push_back({t - 300, "click"});
      if (k <= kStageClicks) lines.push_back({t, "shot click" + std::to_string(k) + ".png"});
    }
    constexpr int kSeconds = 39;  // 49 down to 10: the big countdown shows from 9 on
    for (int n = 0; n < kSeconds; ++n) lines.push_back({1700 + 1000 * n, "shot clock" + std::to_string(n) + ".png"});
    lines.push_back({42000, "key 27"});
    lines.push_back({43000, "key 27"});
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string script;
    for (auto& [t, command] : lines) script += "at " + std::to_string(t) + " " + command + "\n";
    RunResult pictures = Headless("pictures", script, "");
    ASSERT_EQ(pictures.status, 255) << pictures.errors;
    ASSERT_TRUE(ReadShot("pictures/title.png", made.title));
    for (int k = 0; k <= kStageClicks; ++k) {
      ASSERT_TRUE(ReadShot("pictures/click" + std::to_string(k) + ".png", made.afterClicks[static_cast<size_t>(k)]));
    }
    made.clock.resize(kSeconds);
    for (int n = 0; n < kSeconds; ++n) {
      ASSERT_TRUE(ReadShot("pictures/clock" + std::to_string(n) + ".png", made.clock[static_cast<size_t>(n)]));
    }
    // "messagebox: <caption>: <text>", the text's line breaks written as \n.
    size_t at = pictures.errors.find("messagebox: ");
    ASSERT_NE(at, std::string::npos) << "the headless run showed no message box: " << pictures.errors;
    std::string line = pictures.errors.substr(at + 12, pictures.errors.find('\n', at) - at - 12);
    size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    made.caption = line.substr(0, colon);
    made.text = line.substr(colon + 2);
    for (size_t br; (br = made.text.find("\\n")) != std::string::npos;) made.text.replace(br, 2, "\n");
    EXPECT_EQ(made.caption, "\u30E1\u30C3\u30BB\u30FC\u30B8");  // メッセージ

    // The sounds alone (no music): the title's click, then a click on the stage.
    RunResult sounds =
        Headless("sounds", "at 400 click\nat 2000 click\nat 3000 key 27\nat 4000 key 27\n", "music-port");
    ASSERT_EQ(sounds.status, 255) << sounds.errors;
    std::string samples = CaptureSamples(Path("sounds/capture.wav"), made.sampleRate);
    std::vector<std::vector<double>> heard = SoundsOf(MonoOf(samples), made.sampleRate);
    ASSERT_EQ(heard.size(), 2u) << "the title's click and the stage's click, each alone";
    made.pressSound = heard[0];
    made.clickSound = heard[1];

    // The music: the title's tune for ten seconds, then the stage's for thirty-five.
    RunResult music = Headless("music", "at 10000 click\nat 45000 key 27\nat 46000 key 27\n", "");
    ASSERT_EQ(music.status, 255) << music.errors;
    int rate = 0;
    std::vector<double> tunes = MonoOf(CaptureSamples(Path("music/capture.wav"), rate));
    ASSERT_EQ(rate, made.sampleRate);
    auto seconds = [&](double s) { return static_cast<ptrdiff_t>(s * rate); };
    ASSERT_GT(tunes.size(), static_cast<size_t>(seconds(45)));
    made.titleTune.assign(tunes.begin() + seconds(0.5), tunes.begin() + seconds(9.5));
    // The stage starts about 0.45 s after the click (the wipe, a pause); its tune with it.
    made.stageTune.assign(tunes.begin() + seconds(10.45), tunes.begin() + seconds(44.5));
  }

  RunResult Headless(const std::string& name, const std::string& script, const std::string& faults) {
    std::string folder = Path(name);
    fs::create_directories(folder);
    std::ofstream(folder + "/script.txt") << script;
    return RunProgram("lockstep", folder,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder + "/Windows"},
                       {"LOCKSTEP_AUDIO_CAPTURE", folder + "/capture.wav"},
                       {"LOCKSTEP_FAULTS", faults},
                       {"LOCKSTEP_WINDOWED", ""}});
  }

  bool ReadShot(const std::string& name, RgbPicture& picture) {
    bool read = ReadPng(Path(name), picture) && picture.width == kDisplayWidth && picture.height == kDisplayHeight;
    if (!read) ADD_FAILURE() << name << " was not taken as a 640 x 480 picture";
    return read;
  }

  // --- The real run ---

  void StartReal(bool windowed, const std::string& renderer) {
    running_ = StartProgram("lockstep", Folder(),
                            {{"LOCKSTEP_DRIVER", "sdl"},
                             {"LOCKSTEP_SCRIPT", ""},
                             {"LOCKSTEP_WINDIR", Path("Windows")},
                             {"LOCKSTEP_WINDOWED", windowed ? "1" : ""},
                             {"LOCKSTEP_RENDERER", renderer},
                             {"LOCKSTEP_AUDIO_CAPTURE", Path("real.wav")},
                             {"LOCKSTEP_FAULTS", ""},
                             {"SDL_AUDIODRIVER", "disk"},
                             {"SDL_DISKAUDIOFILE", Path("real.raw")},
                             {"SDL_VIDEODRIVER", ""},
                             {"WAYLAND_DISPLAY", ""},
                             {"DISPLAY", xvfb_.Display()},
                             {"ASAN_OPTIONS", "detect_leaks=0"}},
                            {}, 600);
    ASSERT_GT(running_.pid, 0);
  }

  // Where the game's window is, once it is the kind wanted (the whole screen or not).
  bool WaitForWindow(bool fullScreen, Shown& shown) {
    std::string last;
    bool found = WaitFor(
        [&] {
          last = xvfb_.Client("xdotool search --sync --name '^Lockstep$' getwindowgeometry --shell");
          std::map<std::string, int> values;
          std::istringstream lines(last);
          for (std::string line; std::getline(lines, line);) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
          }
          if (!values.count("WIDTH") || values["WIDTH"] <= 0) return false;
          shown = FromWindow(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
          return shown.FullScreen() == fullScreen;
        },
        kScreenTimeoutMs, 200);
    if (!found) ADD_FAILURE() << "no " << (fullScreen ? "full-screen " : "") << "window: " << last;
    return found;
  }

  void Move(Point display) {
    pointer_ = display;
    Point at = shown_.Screen(display);
    xvfb_.Client("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  }
  void Click() { xvfb_.Client("xdotool click 1"); }
  void Key(const std::string& name) { xvfb_.Client("xdotool key " + name); }

  // Takes screenshots until one passes the check; the one that passed is kept as name.
  bool WaitForScreen(const std::string& name, const std::function<std::string(const Seen&)>& check) {
    std::string problems = "no screenshot could be taken";
    std::string file = Path(name + ".png");
    bool passed = WaitFor(
        [&] {
          if (running_.pid > 0 && ::waitpid(running_.pid, nullptr, WNOHANG) != 0) {
            problems = "the program is gone";
            running_.pid = -1;
            return true;
          }
          xvfb_.Client("import -silent -window root " + file, 30);
          RgbPicture screen;
          Seen seen;
          seen.mask = Rect{pointer_.x - 8, pointer_.y - 8, pointer_.x + 40, pointer_.y + 40};
          if (!ReadPng(file, screen) || !ScaleDown(screen, shown_, seen)) return false;
          problems = check(seen);
          if (shown_.FullScreen() && !seen.borderBlack) problems += "the screen round the display is not black\n";
          return problems.empty();
        },
        kScreenTimeoutMs, 100);
    if (running_.pid < 0) passed = false;
    if (!passed) ADD_FAILURE() << name << " (" << file << "):\n" << problems;
    return passed;
  }

  bool WaitForPointer(const std::string& what, const std::function<bool(const ScreenPointer&)>& shows) {
    ScreenPointer pointer;
    bool passed =
        WaitFor([&] { return ReadScreenPointer(xvfb_.Display(), pointer) && shows(pointer); }, kPointerTimeoutMs, 50);
    if (!passed) ADD_FAILURE() << "the pointer does not show " << what << ": it is " << Describe(pointer);
    return passed;
  }
  bool WaitForHand(Side side) {
    ScreenPointer hand;
    bool passed =
        WaitForPointer(std::string("the hand pointing ") + kSideName[side], [&](const ScreenPointer& pointer) {
          if (!PointerShows(pointer, reference_.hands[side], shown_.scale)) return false;
          hand = pointer;
          return true;
        });
    if (passed) {
      EXPECT_TRUE(PointerHotSpotOnFingertip(hand, shown_.scale, side)) << "the hand pointing " << kSideName[side];
    }
    return passed;
  }

  int64_t SoundFrames() const {
    struct stat info {};
    return ::stat(Path("real.raw").c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size / 4) : 0;
  }

  // From the title, through the stage until no click is left and its message box, and
  // back to the title.
  void PlayRound(bool fullScreen) {
    Round round;
    round.fullScreen = fullScreen;
    ASSERT_TRUE(WaitForWindow(fullScreen, shown_));
    EXPECT_EQ(shown_.scale, fullScreen ? kFullScreenScale : kWindowScale);
    const std::string mode = fullScreen ? "fullscreen" : "window";
    const Reference& reference = reference_;

    Move({320, 240});
    ASSERT_TRUE(WaitForScreen(mode + "-title", [&](const Seen& seen) { return TitleDifferences(seen, reference); }));
    round.titleShown = SoundFrames();
    ASSERT_TRUE(WaitForHand(kUp));  // the title shows the hand pointing up

    round.titleClick = SoundFrames();
    Click();
    ASSERT_TRUE(WaitForScreen(mode + "-stage", [&](const Seen& seen) { return StageDifferences(seen, reference, 0); }));
    round.stageShown = SoundFrames();

    // The pointer around the marker shows the hand for its side.
    for (Side side : {kUp, kRight, kDown, kLeft}) {
      Move(AroundMarker(marker_, side));
      EXPECT_TRUE(WaitForHand(side)) << kSideName[side] << " of the marker";
    }
    // Every click the stage allows, turning the walkers left and right along their rows.
    for (int k = 0; k < kStageClicks; ++k) {
      Side side = k % 2 == 0 ? kLeft : kRight;
      Move(AroundMarker(marker_, side));
      ASSERT_TRUE(WaitForHand(side));
      round.clicks[static_cast<size_t>(k)] = SoundFrames();
      Click();
    }
    ASSERT_TRUE(WaitForScreen(mode + "-clicks",
                              [&](const Seen& seen) { return StageDifferences(seen, reference, kStageClicks); }));
    // One more, with none left: the message box, and no click sound. It comes well after
    // the last click's sound, so that the two cannot be taken for each other.
    int64_t lastSound = round.clicks[kStageClicks - 1] + reference.sampleRate * 6 / 10;
    ASSERT_TRUE(WaitFor([&] { return SoundFrames() >= lastSound; }, kScreenTimeoutMs));
    round.clicks[kStageClicks] = SoundFrames();
    Click();
    platform::MessageBoxPicture box(std::vector<uint32_t>(kDisplayWidth * kDisplayHeight, 0xFF000000u), kDisplayWidth,
                                    kDisplayHeight, reference.caption, reference.text,
                                    platform::MessageBoxIcon::Warning);
    // The picture it is compared with holds the game's three lines of Japanese: the font's
    // dark pixels right of the icon, between the caption bar and the button.
    int textPixels = 0;
    for (int y = box.Frame().top + 24; y < box.OkButton().top - 4; ++y) {
      for (int x = box.Frame().left + 56; x < box.Frame().right - 8; ++x) {
        textPixels += (box.Pixels()[static_cast<size_t>(y) * kDisplayWidth + x] & 0xFFFFFF) == 0;
      }
    }
    EXPECT_EQ(box.LineCount(), 3u);
    EXPECT_GT(textPixels, 300) << "the box has no text: are the IPA fonts installed?";
    ASSERT_TRUE(WaitForScreen(mode + "-box", [&](const Seen& seen) { return BoxDifferences(seen, box); }));
    round.boxShown = SoundFrames();
    // The box has the system's arrow, not a hand.
    EXPECT_TRUE(WaitForPointer("the arrow", [&](const ScreenPointer& pointer) {
      bool hand = false;
      for (const IconPicture& picture : reference.hands) hand = hand || PointerShows(pointer, picture, shown_.scale);
      return pointer.OpaquePixels() > 0 && !hand;
    }));

    // Enter closes it: the stage's hand is back (the box keeps the arrow while it is
    // open). Told by the pointer, not by a screenshot, which a loaded machine takes
    // seconds over while the stage's clock runs on.
    Key("Return");
    const Side lastSide = (kStageClicks - 1) % 2 == 0 ? kLeft : kRight;  // where the clicks left the pointer
    ASSERT_TRUE(WaitForHand(lastSide)) << "the box was not closed by Enter";
    // The stage's tune plays on under the box and after it; the stage is left once there
    // are some seconds of it to hear.
    int64_t enough = round.titleClick + reference.sampleRate * (kStageListened + 2);
    ASSERT_TRUE(WaitFor([&] { return SoundFrames() >= enough; }, kScreenTimeoutMs));
    round.stageLeft = SoundFrames();
    Key("Escape");
    ASSERT_TRUE(
        WaitForScreen(mode + "-title-again", [&](const Seen& seen) { return TitleDifferences(seen, reference); }));
    rounds_.push_back(round);
  }

  // What SDL's disk audio wrote: raw signed 16-bit little-endian stereo frames at the
  // device's rate, no header. It must be what the mixer made (the capture of the same
  // run), after whatever silence the device played before the mixer started.
  void CheckSoundFile(std::vector<double>& heard) {
    std::string written = ReadBytes(Path("real.raw"));
    int rate = 0;
    std::string made = CaptureSamples(Path("real.wav"), rate);
    ASSERT_EQ(rate, reference_.sampleRate);
    ASSERT_FALSE(made.empty());
    size_t lead = written.find_first_not_of('\0'), madeLead = made.find_first_not_of('\0');
    ASSERT_NE(lead, std::string::npos) << "the sound file is silent";
    ASSERT_NE(madeLead, std::string::npos);
    ASSERT_GE(lead, madeLead);
    size_t shift = (lead - madeLead) / 4 * 4;
    size_t common = std::min(written.size() - shift, made.size());
    EXPECT_GT(common, made.size() * 9 / 10);
    EXPECT_TRUE(written.compare(shift, common, made, 0, common) == 0)
        << "the disk file is not the mixer's frames as 16-bit little-endian stereo";
    heard = MonoOf(written);
  }

  void CheckSounds(const std::vector<double>& heard, const Round& round) {
    const Reference& reference = reference_;
    int64_t rate = reference.sampleRate;
    std::string mode = round.fullScreen ? "full screen" : "window";
    // The title's click: its sound within a second.
    double press = BestMatch(heard, round.titleClick - rate / 10, round.titleClick + rate, reference.pressSound);
    EXPECT_GT(press, kSoundThere) << mode << ": the title's click sound";
    std::printf("%s: title click sound %.3f\n", mode.c_str(), press);
    for (int k = 0; k < kStageClicks; ++k) {
      int64_t at = round.clicks[static_cast<size_t>(k)];
      SoundMatch click = BestSoundMatch(heard, at - rate / 10, at + rate, reference.clickSound);
      // Another of the stage's sounds over the click (an item taken at that moment, as a
      // slow machine's timing can make it) lowers the click's correlation but not its
      // gain: it is there at the mixer's level with the other sound beside it.
      bool atItsLevel = click.correlation > kSoundAbsent && std::abs(click.gain - 1.0) < kGainSlack;
      EXPECT_TRUE(click.correlation > kSoundThere || atItsLevel)
          << mode << ": click " << k + 1 << " of the stage: correlation " << click.correlation << ", gain "
          << click.gain;
      std::printf("%s: click %d sound %.3f (gain %.3f)\n", mode.c_str(), k + 1, click.correlation, click.gain);
    }
    int64_t refused = round.clicks[kStageClicks];
    double none = BestMatch(heard, refused, std::min(refused + rate, round.boxShown + rate), reference.clickSound);
    EXPECT_LT(none, kSoundAbsent) << mode << ": a click with none left makes no click sound";
    // Before the stage's first click, none: the music alone does not pass for a click.
    double before = BestMatch(heard, round.stageShown, round.clicks[0] - rate / 10, reference.clickSound);
    EXPECT_LT(before, kSoundAbsent) << mode << ": a click sound before the first click";
    std::printf("%s: refused click %.3f, before the clicks %.3f\n", mode.c_str(), none, before);

    // The stage's tune while the stage runs: the rhythm of some seconds of the stage (the
    // clicks' moments apart) follows the headless stage tune's, far better than the title's.
    int64_t from = round.titleClick + rate, to = std::min(round.stageLeft, from + kStageListened * rate);
    std::vector<double> stage = Envelope(heard, from, to);
    std::vector<bool> out(stage.size(), false);
    for (int64_t click : round.clicks) {
      for (int64_t at = click - rate / 10; at < click + rate / 3; at += kBlock) {
        int64_t block = (at - from) / kBlock;
        if (block >= 0 && block < static_cast<int64_t>(out.size())) out[static_cast<size_t>(block)] = true;
      }
    }
    double stageTune =
        BestRhythmMatch(stage, out, Envelope(reference.stageTune, 0, static_cast<int64_t>(reference.stageTune.size())));
    double titleTune =
        BestRhythmMatch(stage, out, Envelope(reference.titleTune, 0, static_cast<int64_t>(reference.titleTune.size())));
    std::printf("%s: %zu blocks of the stage: stage tune %.3f, title tune %.3f\n", mode.c_str(), stage.size(),
                stageTune, titleTune);
    EXPECT_GE(stage.size(), static_cast<size_t>(kStageListened * rate / kBlock)) << mode << ": too little of the stage";
    EXPECT_GT(stageTune, 0.8) << mode << ": the stage's tune";
    EXPECT_GT(stageTune, titleTune + 0.2) << mode << ": the stage's tune, not the title's";
  }

  XvfbServer xvfb_;
  Point marker_;
  Reference reference_;
  RunningProgram running_;
  Shown shown_;
  Point pointer_;
  std::vector<Round> rounds_;
};

// The whole game once in each mode: started in one, switched to the other by Alt+Enter on
// the title, quit there.
TEST_P(RealWindow, PlaysAsTheHeadlessDriverDrawsAndSounds) {
  if (HasFatalFailure()) return;  // the headless runs it is checked against failed
  bool fullScreen = !GetParam().startWindowed;
  StartReal(GetParam().startWindowed, GetParam().renderer);
  if (HasFatalFailure()) return;
  PlayRound(fullScreen);
  if (HasFatalFailure()) return;
  Key("alt+Return");
  PlayRound(!fullScreen);
  if (HasFatalFailure()) return;

  Key("Escape");
  RunResult run = FinishProgram(running_, kScreenTimeoutMs);
  running_.pid = -1;
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors.find("lockstep:"), std::string::npos) << run.errors;
  EXPECT_EQ(xvfb_.Client("xdotool search --name '^Lockstep$'"), "") << "a window is left";

  std::vector<double> heard;
  CheckSoundFile(heard);
  if (HasFatalFailure()) return;
  for (const Round& round : rounds_) CheckSounds(heard, round);
}

INSTANTIATE_TEST_SUITE_P(Modes, RealWindow,
                         ::testing::Values(ModeCase{"FullScreenThenWindow", false},
                                           ModeCase{"WindowThenFullScreen", true},
                                           ModeCase{"GlFullScreenThenWindow", false, "gl"}),
                         CaseName());

}  // namespace
}  // namespace lockstep::testing
