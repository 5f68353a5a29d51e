// The Windows build (lockstep.exe beside Wemdor_DLL.dll and Data.dat) under Debian's Wine,
// on an X server of the test's own, in a 640 x 480 Wine virtual desktop (Xvfb cannot change
// modes, Wine's desktop can), driven with xdotool as a player would. What it shows is
// compared with the headless driver's pictures of the same data, and what it writes with
// the headless driver's Error.txt. Wine gets a prefix, a home and a Japanese locale (code
// page 932, made with localedef) in the test's own folder; nothing is set up system-wide.
//
// Wine 8 cannot load a Standard MIDI File into a DirectMusic segment, so the music is
// silent there: the runs say so and check the rest.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/run_program.h"
#include "support/xvfb.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kEscape = 27;
// A loaded two-core machine takes long to start Wine; these bound a hang, not a speed.
constexpr int kStartMs = 120000;
constexpr int kScreenMs = 60000;

struct Rect {
  int left, top, right, bottom;
};
constexpr Rect kWholeScreen{0, 0, kWidth, kHeight};
// The status line's TIME and CLICK fields (glyphs 12 to 17 and 19 to 25 of 20 pixels at
// y 25): the score beside them depends on where the walkers are when a click lands, the
// clock and the clicks left do not.
constexpr Rect kTimeField{240, 25, 360, 45};
constexpr Rect kClicksField{380, 25, 520, 45};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int Differing(const RgbPicture& a, const RgbPicture& b, Rect area) {
  if (a.width != b.width || a.height != b.height || a.width < area.right || a.height < area.bottom) {
    return (area.right - area.left) * (area.bottom - area.top);
  }
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += a.At(x, y) != b.At(x, y) ? 1 : 0;
  }
  return count;
}

// The status line's glyphs are the font's 24-pixel letters drawn at 20: Wine's stretching
// keeps other rows and columns of them than the layer's (both are nearest-pixel scalings,
// and Windows names no rule). So a field is read by its ink, the dark pixels, allowing a
// pixel's ink to lie one pixel off: the pixels of the rectangle whose ink neither picture
// has within one pixel of the other. The same text gives none, another digit dozens.
bool Ink(const RgbPicture& picture, int x, int y) {
  uint32_t rgb = picture.At(x, y);
  return ((rgb >> 16 & 0xFF) * 3 + (rgb >> 8 & 0xFF) * 6 + (rgb & 0xFF)) / 10 < 128;
}

int InkDiffering(const RgbPicture& a, const RgbPicture& b, Rect area) {
  if (a.width != b.width || a.height != b.height || a.width <= area.right || a.height <= area.bottom ||
      area.left < 1 || area.top < 1) {
    return (area.right - area.left) * (area.bottom - area.top);
  }
  int count = 0;
  for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        bool ink = Ink(*one, x, y), near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy) {
          for (int dx = -1; dx <= 1 && !near; ++dx) near = Ink(*other, x + dx, y + dy) == ink;
        }
        count += near ? 0 : 1;
      }
    }
  }
  return count;
}

// The message lines of an Error.txt: every record is a time stamp line and a message line.
std::vector<std::string> MessageLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  int index = 0;
  for (std::string line; std::getline(in, line); ++index) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (index % 2 == 1) lines.push_back(line);
  }
  return lines;
}

// The selected line of the dialog's list: the rows on which one colour (the selection's)
// runs across the list's right half, which is neither the desktop's nor the dialog's.
struct Selection {
  int top = -1, bottom = -1;  // rows, bottom exclusive; -1 when nothing is selected
  int textPixels = 0;         // pixels of another colour on its left half: the line's text
};

Selection SelectedLine(const RgbPicture& screen) {
  // A band is at least this many rows high: the list's frame and the dialog's edges are
  // lines of one colour too, but thin ones.
  constexpr int kLineHeight = 8;
  std::vector<Selection> bands;
  uint32_t bandColour = 0;
  for (int y = 0; y <= screen.height; ++y) {
    bool band = y < screen.height;
    uint32_t colour = band ? screen.At(kWidth / 2 - 20, y) : 0;
    band = band && colour != 0xFFFFFF && colour != screen.At(2, y) && colour != screen.At(155, y);
    for (int x = kWidth / 2 - 20; band && x < kWidth / 2 + 140; ++x) band = screen.At(x, y) == colour;
    bool open = !bands.empty() && bands.back().bottom < 0;
    if (open && (!band || colour != bandColour)) bands.back().bottom = y;
    if (band && (!open || colour != bandColour)) {
      bands.push_back(Selection{y, -1, 0});
      bandColour = colour;
    }
  }
  std::vector<Selection> lines;
  for (Selection& band : bands) {
    if (band.bottom - band.top < kLineHeight) continue;
    // The text, inside the focus frame that Wine draws around the selected line.
    const uint32_t colour = screen.At(kWidth / 2 - 20, band.top);
    for (int y = band.top + 2; y < band.bottom - 2; ++y) {
      for (int x = 172; x < kWidth / 2 - 20; ++x) band.textPixels += screen.At(x, y) != colour ? 1 : 0;
    }
    lines.push_back(band);
  }
  return lines.size() == 1 ? lines[0] : Selection{};
}

// A PCM WAV file's samples as mono values from -1 to 1, and its rate; empty when it is not
// one. The file device's header may still say "no length" (Wine's stream is never closed
// cleanly): the data runs to the end of the file.
std::vector<double> MonoSamples(const std::string& bytes, int& rate) {
  auto little = [&](size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  std::vector<double> mono;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return mono;
  int channels = 0, bits = 0, format = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = little(at + 4, 4);
    if (id == "fmt " && at + 24 <= bytes.size()) {
      format = static_cast<int>(little(at + 8, 2));  // 1 integers, 3 floats (Wine mixes in either)
      channels = static_cast<int>(little(at + 10, 2));
      rate = static_cast<int>(little(at + 12, 4));
      bits = static_cast<int>(little(at + 22, 2));
    } else if (id == "data") {
      if (channels <= 0 || (bits != 8 && bits != 16 && bits != 32)) return mono;
      size_t frame = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      size_t end = size == 0 || at + 8 + size > bytes.size() ? bytes.size() : at + 8 + size;
      for (size_t f = at + 8; f + frame <= end; f += frame) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          size_t sample = f + static_cast<size_t>(c) * (bits / 8);
          if (bits == 8) {
            sum += (static_cast<uint8_t>(bytes[sample]) - 128) / 128.0;
          } else if (bits == 16) {
            sum += static_cast<int16_t>(little(sample, 2)) / 32768.0;
          } else if (format == 3) {
            uint32_t word = little(sample, 4);
            float value = 0;
            std::memcpy(&value, &word, sizeof(value));
            sum += value;
          } else {
            sum += static_cast<int32_t>(little(sample, 4)) / 2147483648.0;
          }
        }
        mono.push_back(sum / channels);
      }
      return mono;
    }
    at += 8 + size + (size & 1);
  }
  return mono;
}

// The loudness of each 5 ms of a sound.
std::vector<double> Envelope(const std::vector<double>& mono, int rate) {
  const size_t block = static_cast<size_t>(rate / 200);
  std::vector<double> envelope;
  for (size_t at = 0; block > 0 && at + block <= mono.size(); at += block) {
    double energy = 0;
    for (size_t i = at; i < at + block; ++i) energy += mono[i] * mono[i];
    envelope.push_back(std::sqrt(energy / static_cast<double>(block)));
  }
  return envelope;
}

// The stretches of 5 ms blocks louder than a hundredth of the loudest, parted by at least
// 50 ms of quiet: one for each sound played (the music is silent under Wine).
std::vector<std::pair<size_t, size_t>> Bursts(const std::vector<double>& envelope) {
  std::vector<std::pair<size_t, size_t>> bursts;
  double loudest = envelope.empty() ? 0 : *std::max_element(envelope.begin(), envelope.end());
  size_t quiet = 0;
  for (size_t i = 0; i < envelope.size(); ++i) {
    if (envelope[i] > loudest / 100 && loudest > 0.001) {
      if (bursts.empty() || quiet >= 10) bursts.push_back({i, i + 1});
      bursts.back().second = i + 1;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return bursts;
}

class WineGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_.clear();
    for (const char* program : {"wine", "wineserver", "Xvfb", "xdotool", "import", "localedef"}) {
      if (!Installed(program)) {
        skip_ = std::string(program) + " is not installed (scripts/install-deps installs wine, wine64, xvfb, "
                "xdotool, imagemagick and locales)";
        return;
      }
    }
    const std::string windowsBin = LOCKSTEP_WINDOWS_BIN_DIR;
    for (const char* file : {"lockstep.exe", "Wemdor_DLL.dll", "Data.dat"}) {
      if (!fs::exists(windowsBin + "/" + file)) {
        skip_ = windowsBin + "/" + file + " is missing: the wine.build test makes it";
        return;
      }
    }
    char pattern[] = "/tmp/lockstep-wine-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    root_ = made;
    fs::create_directories(root_ + "/home");
    fs::create_directories(root_ + "/locale");
    // Code page 932 is Wine's ANSI code page under a Shift_JIS locale. localedef warns that
    // the character map is not ASCII-compatible; the locale it writes serves all the same.
    std::string locale = root_ + "/locale/ja_JP.SJIS";
    std::string command = "localedef -c -i ja_JP -f SHIFT_JIS " + locale + " >" + root_ + "/localedef.txt 2>&1";
    (void)std::system(command.c_str());
    ASSERT_TRUE(fs::exists(locale + "/LC_CTYPE")) << ReadFile(root_ + "/localedef.txt");
    // Wine's sound goes to a WAV file through an ALSA file device of the test's own.
    WriteFile(root_ + "/home/.asoundrc", "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + root_ +
                                             "/sound.wav\"\n  format \"wav\"\n}\n");

    xvfb_ = std::make_unique<XvfbServer>();
    ASSERT_TRUE(xvfb_->Start(kWidth, kHeight)) << "no X server";
    // A fresh prefix, whose desktop is a 640 x 480 virtual one for every program.
    RunResult boot = Wine({"wineboot", "--init"}, root_);
    ASSERT_EQ(boot.status, 0) << boot.errors;
    for (const auto& [key, name, value] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"HKCU\\Software\\Wine\\Explorer", "Desktop", "Default"},
             {"HKCU\\Software\\Wine\\Explorer\\Desktops", "Default", "640x480"}}) {
      RunResult added = Wine({"reg", "add", key, "/v", name, "/d", value, "/f"}, root_);
      ASSERT_EQ(added.status, 0) << added.errors;
    }
    // The desktop that wineboot started is a plain one: every program of this prefix
    // ends, so that the next one brings up the virtual desktop.
    Wine({"wineserver", "-k"}, root_, "/usr/bin/env");
    Wine({"wineserver", "-w"}, root_, "/usr/bin/env");
  }

  static void TearDownTestSuite() {
    if (!root_.empty()) {
      Wine({"wineserver", "-k"}, root_, "/usr/bin/env");
      xvfb_.reset();
      if (std::getenv("LOCKSTEP_KEEP_RUNS") == nullptr) fs::remove_all(root_);
      root_.clear();
    }
    xvfb_.reset();
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_FALSE(root_.empty());
    run_ = root_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(run_);
    for (const char* file : {"lockstep.exe", "Wemdor_DLL.dll", "Data.dat"}) {
      fs::copy_file(std::string(LOCKSTEP_WINDOWS_BIN_DIR) + "/" + file, run_ + "/" + file);
    }
    fs::remove(ErrorLog());
  }

  static std::map<std::string, std::string> WineSettings() {
    return {{"WINEPREFIX", root_ + "/prefix"}, {"HOME", root_ + "/home"}, {"DISPLAY", xvfb_->Display()},
            {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}, {"LOCPATH", root_ + "/locale"},
            {"LANG", "ja_JP.SJIS"}, {"LC_ALL", "ja_JP.SJIS"}, {"XDG_CACHE_HOME", root_ + "/home/.cache"}};
  }

  // A Wine program (or, through env, a Wine tool) run to its end.
  static RunResult Wine(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& starter = "/usr/bin/wine") {
    RunningProgram running = StartProgram(starter, folder, WineSettings(), arguments, kStartMs / 1000 + 60);
    return FinishProgram(running, kStartMs + 30000);
  }

  RunningProgram StartGame(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> line = {"lockstep.exe"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return StartProgram("/usr/bin/wine", run_, WineSettings(), line, 300);
  }

  // The Error.txt of a run that ends before its data is unpacked: in the folder it was
  // started in.
  std::string ErrorLog() const { return run_ + "/Error.txt"; }

  RgbPicture Shot() {
    std::string file = run_ + "/shot.png";
    fs::remove(file);
    xvfb_->Client("import -silent -window root " + file, 30);
    RgbPicture picture;
    ReadPng(file, picture);
    return picture;
  }

  // Shots until one satisfies done, at most timeoutMs; the last one taken.
  RgbPicture WaitForScreen(const std::function<bool(const RgbPicture&)>& done, int timeoutMs = kScreenMs) {
    RgbPicture last;
    WaitFor([&] {
      last = Shot();
      return last.width == kWidth && done(last);
    }, timeoutMs, 250);
    return last;
  }

  // Shots until the whole screen is the picture, at most timeoutMs; how many pixels of the
  // last one differ from it.
  int WaitForPicture(const RgbPicture& picture, int timeoutMs = kScreenMs) {
    RgbPicture seen =
        WaitForScreen([&](const RgbPicture& shot) { return Differing(shot, picture, kWholeScreen) == 0; }, timeoutMs);
    return Differing(seen, picture, kWholeScreen);
  }

  // Escape on the title ends the game with its own -1.
  void ExpectEscapeEndsTheGame(const RunningProgram& game) {
    Key("Escape");
    RunResult run = FinishProgram(game, kStartMs);
    EXPECT_EQ(run.status, 255) << run.errors;
  }

  void Click(int x, int y) {
    xvfb_->Client("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  void Key(const char* name) { xvfb_->Client(std::string("xdotool key ") + name); }

  // Presses Down until the display dialog's list shows a selection (a key pressed before
  // the dialog has the focus goes nowhere); the selected line, none when it never shows.
  Selection SelectFirstLine() {
    Selection selected;
    WaitFor([&] {
      Key("Down");
      RgbPicture shot = WaitForScreen([](const RgbPicture& screen) { return SelectedLine(screen).top >= 0; }, 3000);
      selected = SelectedLine(shot);
      return selected.top >= 0;
    }, kStartMs, 0);
    return selected;
  }

  // The headless driver's run of the same data with a script; its shots and Error.txt in
  // folder.
  static RunResult Headless(const std::string& folder, const std::string& script,
                            const std::vector<std::string>& arguments = {}, const std::string& program = "lockstep") {
    fs::create_directories(folder);
    WriteFile(folder + "/script.txt", script);
    return RunProgram(program, folder,
                      {{"LOCKSTEP_DRIVER", "headless"}, {"LOCKSTEP_SCRIPT", folder + "/script.txt"},
                       {"LOCKSTEP_WINDIR", folder + "/Windows"}, {"LOCKSTEP_AUDIO_CAPTURE", ""}},
                      arguments);
  }

  static const RgbPicture& HeadlessTitle() {
    static RgbPicture title;
    if (title.width == 0) {
      std::string folder = root_ + "/headless-title";
      Headless(folder, "at 3000 shot title.png\nat 3100 key 27\n");
      ReadPng(folder + "/title.png", title);
    }
    return title;
  }

  static std::string root_;
  static std::string skip_;
  static std::unique_ptr<XvfbServer> xvfb_;
  std::string run_;
};

std::string WineGame::root_;
std::string WineGame::skip_;
std::unique_ptr<XvfbServer> WineGame::xvfb_;

// The status lines of stage 1 as the headless game shows them every half second of its
// first 15 seconds, in a run without a click on the field and in one with a click at once:
// every second of the clock appears, with all the stage's clicks and with one spent.
struct StatusLines {
  std::vector<RgbPicture> before, after;
};

// Where a click on stage 1 turns the walkers left: beside the marker, on its row, so that
// they stay on their rows and the stage goes on.
constexpr int kFieldClickX = 100, kFieldClickY = 370;

std::vector<RgbPicture> HeadlessStage(const std::string& folder, bool clickOnTheField, RunResult& run) {
  constexpr int kFrom = 1000, kEnd = 16000, kClickAt = 3000;
  std::ostringstream script;
  script << "at 900 click\n";
  if (clickOnTheField) script << "at " << kClickAt << " move " << kFieldClickX << " " << kFieldClickY << "\nat " << kClickAt << " click\n";
  for (int t = clickOnTheField ? kClickAt : kFrom; t < kEnd; t += 500) script << "at " << t + 100 << " shot s" << t << ".png\n";
  script << "at " << kEnd << " key 27\nat " << kEnd + 2000 << " key 27\n";
  fs::create_directories(folder);
  WriteFile(folder + "/script.txt", script.str());
  run = RunProgram("lockstep", folder,
                   {{"LOCKSTEP_DRIVER", "headless"}, {"LOCKSTEP_SCRIPT", folder + "/script.txt"},
                    {"LOCKSTEP_WINDIR", folder + "/Windows"}});
  std::vector<RgbPicture> lines;
  for (int t = kFrom; t < kEnd; t += 500) {
    RgbPicture shot;
    // Only the stage's: its status strip is white to the right of the clicks.
    if (ReadPng(folder + "/s" + std::to_string(t) + ".png", shot) && shot.At(kWidth - 5, 5) == 0xFFFFFF &&
        shot.At(kWidth - 5, 60) == 0xFFFFFF) {
      lines.push_back(shot);
    }
  }
  return lines;
}

bool ShowsOneOf(const RgbPicture& screen, const std::vector<RgbPicture>& lines, Rect field) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const RgbPicture& line) { return InkDiffering(screen, line, field) == 0; });
}

// A stage's status line: a clock the headless game showed, and its clicks left as it showed
// them before (or after) its click.
bool ShowsStatus(const RgbPicture& screen, const StatusLines& lines, bool afterTheClick) {
  return (ShowsOneOf(screen, lines.before, kTimeField) || ShowsOneOf(screen, lines.after, kTimeField)) &&
         ShowsOneOf(screen, afterTheClick ? lines.after : lines.before, kClicksField);
}

TEST_F(WineGame, TheTitleIsTheHeadlessTitlePixelForPixel) {
  const RgbPicture& expected = HeadlessTitle();
  ASSERT_EQ(expected.width, kWidth) << "the headless title was not shot";
  RunningProgram game = StartGame();
  EXPECT_EQ(WaitForPicture(expected, kStartMs), 0) << "pixels of 640 x 480 differ";
  ExpectEscapeEndsTheGame(game);
}

// A click on the title starts stage 1, whose status line reads its clock and its clicks
// as the headless game's does; a click on the field spends one; Escape goes back to the
// title and Escape there ends the program with the game's -1.
TEST_F(WineGame, AClickStartsStageOneAndAnotherSpendsOneOfItsClicks) {
  RunResult headless;
  StatusLines lines;
  lines.before = HeadlessStage(run_ + "/headless", false, headless);
  ASSERT_FALSE(lines.before.empty()) << headless.errors;
  lines.after = HeadlessStage(run_ + "/headless-click", true, headless);
  ASSERT_FALSE(lines.after.empty()) << headless.errors;
  for (const RgbPicture& before : lines.before) {
    ASSERT_EQ(InkDiffering(before, lines.before[0], kClicksField), 0) << "the headless stage changed its clicks";
  }
  for (const RgbPicture& after : lines.after) {
    ASSERT_FALSE(ShowsOneOf(after, lines.before, kClicksField)) << "the headless game spent no click";
  }

  RunningProgram game = StartGame();
  const RgbPicture& title = HeadlessTitle();
  ASSERT_EQ(WaitForPicture(title, kStartMs), 0) << "the title never showed";
  Click(320, 240);
  RgbPicture seen = WaitForScreen([&](const RgbPicture& shot) { return ShowsStatus(shot, lines, false); });
  EXPECT_TRUE(ShowsStatus(seen, lines, false)) << "stage 1's status line with all its clicks never showed";
  Click(kFieldClickX, kFieldClickY);
  seen = WaitForScreen([&](const RgbPicture& shot) { return ShowsStatus(shot, lines, true); });
  EXPECT_TRUE(ShowsStatus(seen, lines, true)) << "the click was not counted";
  Key("Escape");
  EXPECT_EQ(WaitForPicture(title), 0) << "Escape did not go back to the title";
  ExpectEscapeEndsTheGame(game);

  // What Wine played: the title's press sound, then the click's tick, and nothing else.
  std::printf("Wine 8 loads no Standard MIDI File into a segment: the music is silent here, not checked\n");
  int rate = 0, clickRate = 0;
  const std::vector<double> heardSamples = MonoSamples(ReadFile(root_ + "/sound.wav"), rate);
  const std::vector<double> heard = Envelope(heardSamples, rate);
  const std::vector<double> tickSamples =
      MonoSamples(ReadFile(root_ + "/prefix/drive_c/windows/temp/Data/cursor.wav"), clickRate);
  const std::vector<double> tick = Envelope(tickSamples, clickRate);
  ASSERT_FALSE(tick.empty()) << "the game's cursor.wav is not in its working folder";
  ASSERT_FALSE(heard.empty()) << "Wine wrote no sound to " << root_ << "/sound.wav";
  std::vector<std::pair<size_t, size_t>> bursts = Bursts(heard);
  ASSERT_EQ(bursts.size(), 2u) << "sounds heard: the press and the click's tick";
  // The tick is told from the press by its length: the loud part of cursor.wav, within
  // 10 ms (Wine's mixing period blurs the ends).
  std::vector<std::pair<size_t, size_t>> tickParts = Bursts(tick);
  ASSERT_EQ(tickParts.size(), 1u);
  const int tickMs = static_cast<int>(tickParts[0].second - tickParts[0].first) * 5;
  const int pressMs = static_cast<int>(bursts[0].second - bursts[0].first) * 5;
  const int clickMs = static_cast<int>(bursts[1].second - bursts[1].first) * 5;
  std::printf("heard at %d Hz: the press for %d ms, then the click's sound for %d ms (cursor.wav: %d ms)\n", rate,
              pressMs, clickMs, tickMs);
  EXPECT_LE(std::abs(clickMs - tickMs), 10) << "the sound after the click is not cursor.wav";
  EXPECT_GT(std::abs(pressMs - tickMs), 10) << "the press and the tick are not told apart";
}

// --choose-display: the list holds Wine's one display driver and the empty line (the
// primary driver again); OK on a line starts the game on it. Wine draws the dialog with its
// own fonts and frames, so only the list's lines are read from it, by the selection that
// the arrow keys move.
TEST_F(WineGame, TheDisplayDialogListsWinesDriverAndTheEmptyLineAndOkStartsTheGame) {
  const RgbPicture& title = HeadlessTitle();
  RunningProgram game = StartGame({"--choose-display"});
  // The list takes the keys once the dialog shows: Down selects line 0, then line 1, and
  // a third finds no line 2.
  std::vector<Selection> lines = {SelectFirstLine()};
  for (int press = 1; press < 3; ++press) {
    Selection before = lines.back();
    Key("Down");
    RgbPicture shot = WaitForScreen([&](const RgbPicture& screen) {
      Selection now = SelectedLine(screen);
      return now.top >= 0 && now.top != before.top;
    }, press == 2 ? 5000 : kScreenMs);
    lines.push_back(SelectedLine(shot));
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_GE(lines[0].top, 0) << "Down selected no line";
  EXPECT_GT(lines[0].textPixels, 0) << "line 0 names no driver";
  EXPECT_GT(lines[1].top, lines[0].top) << "no second line";
  EXPECT_EQ(lines[1].textPixels, 0) << "the second line is not empty";
  EXPECT_EQ(lines[2].top, lines[1].top) << "a third line follows the empty one";
  Key("Up");  // back on Wine's driver
  Key("Return");
  EXPECT_EQ(WaitForPicture(title, kStartMs), 0) << "OK did not start the game";
  ExpectEscapeEndsTheGame(game);
}

// The file door on Windows: exclusive creation and PendingFile's temporary names hold with
// the Windows C runtime (tests/windows/file_door_check.cpp, one line a case).
TEST_F(WineGame, TheFileDoorKeepsItsPromisesOnWindows) {
  const std::string check = std::string(LOCKSTEP_WINDOWS_BIN_DIR) + "/file_door_check.exe";
  ASSERT_TRUE(fs::exists(check)) << check;
  fs::copy_file(check, run_ + "/file_door_check.exe");
  RunResult run = Wine({"file_door_check.exe"}, run_);
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("9 passed, 0 failed"), std::string::npos) << run.output;
}

// Where the display dialog cannot run, or is cancelled, the program ends with the lines the
// headless game leaves in Error.txt in the same case (code page 932 bytes, compared as they
// are written).
struct DialogEnd {
  const char* name;
  bool withLibrary;
};

class WineDialogEnd : public WineGame, public ::testing::WithParamInterface<DialogEnd> {};

TEST_P(WineDialogEnd, LeavesTheHeadlessGamesLinesInTheErrorLog) {
  const DialogEnd& end = GetParam();
  std::string headlessFolder = run_ + "/headless";
  fs::create_directories(headlessFolder);
  std::string program = "lockstep";
  if (!end.withLibrary) {
    std::string why;
    ASSERT_TRUE(PlaceProgramIn(headlessFolder, "lockstep", why)) << why;
    fs::copy_file(std::string(LOCKSTEP_BIN_DIR) + "/Data.dat", headlessFolder + "/Data.dat");
    program = headlessFolder + "/lockstep";
  }
  RunResult headless = Headless(headlessFolder, "at 100 answer cancel\n", {"--choose-display"}, program);
  std::vector<std::string> expected =
      MessageLines(ReadFile(headlessFolder + "/Error.txt"));
  ASSERT_FALSE(expected.empty()) << headless.errors;

  if (!end.withLibrary) fs::remove(run_ + "/Wemdor_DLL.dll");
  RunningProgram game = StartGame({"--choose-display"});
  if (end.withLibrary) {
    // Once the list shows a selection the dialog has the keys: Escape cancels it.
    ASSERT_GE(SelectFirstLine().top, 0) << "the dialog never showed";
    Key("Escape");
  }
  RunResult run = FinishProgram(game, kStartMs);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(MessageLines(ReadFile(ErrorLog())), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineDialogEnd,
                         ::testing::Values(DialogEnd{"Cancelled", true}, DialogEnd{"WithoutTheLibrary", false}),
                         [](const ::testing::TestParamInfo<DialogEnd>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lockstep::testing
