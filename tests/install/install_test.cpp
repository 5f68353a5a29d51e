// The game as a player gets it: `cmake --install` of the build tree into a fresh prefix
// (with a space in its name, as a home folder may have), the launcher started from an
// unrelated folder, directly, through links and from PATH, the whole game played headless
// from the installed tree, the desktop entry and its icons, and the Debian package that
// cpack makes of the same files: its fields, its dependencies, its contents, and the game
// played from the package unpacked.
#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/headless_platform.h"
#include "support/icon_pictures.h"
#include "support/run_program.h"
#include "support/solved_game.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kIconSizes[] = {LOCKSTEP_ICON_SIZES};
constexpr bool kResourceLibraryBuilt = LOCKSTEP_RESOURCE_LIBRARY;
constexpr int kIconId = 107;

// A shell command's exit status and what it printed (both streams).
struct Shell {
  int status = -1;
  std::string output;
};

Shell RunShell(const std::string& command, const std::string& logFile) {
  Shell shell;
  int raw = std::system((command + " >'" + logFile + "' 2>&1").c_str());
  shell.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  shell.output = ReadBytes(logFile);
  return shell;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool HaveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Every file and link under root, by its path from root, with its permission bits.
std::map<std::string, unsigned> FilesUnder(const std::string& root) {
  std::map<std::string, unsigned> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    files[fs::relative(entry.path(), root).string()] =
        static_cast<unsigned>(fs::symlink_status(entry.path()).permissions() & fs::perms::mask);
  }
  return files;
}

// A PNG as 0xAARRGGBB, false when it cannot be read.
struct RgbaPng {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

bool ReadRgbaPng(const std::string& path, RgbaPng& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image), 0);
  bool read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!read) return false;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.argb.resize(rgba.size() / 4);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    picture.argb[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  return true;
}

// The value of "Key=" in a desktop entry's text ("" when missing).
std::string EntryValue(const std::string& entry, const std::string& field) {
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(field + "=", 0) == 0) return line.substr(field.size() + 1);
  }
  return "";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder();
    ASSERT_FALSE(root_.empty());
    prefix_ = root_ + "/the prefix";
    elsewhere_ = root_ + "/elsewhere";
    fs::create_directories(elsewhere_);
    Shell install = RunShell(std::string(LOCKSTEP_CMAKE) + " --install " + Quoted(LOCKSTEP_BUILD_DIR) +
                                 " --prefix " + Quoted(prefix_),
                             root_ + "/install.txt");
    ASSERT_EQ(install.status, 0) << install.output;
  }
  // LOCKSTEP_KEEP_RUNS=1 keeps the prefix, the runs' folders and their shots to look at.
  void TearDown() override {
    if (std::getenv("LOCKSTEP_KEEP_RUNS") != nullptr) {
      std::printf("kept %s\n", root_.c_str());
      return;
    }
    RemoveFolder(root_);
  }

  std::string Launcher() const { return prefix_ + "/bin/lockstep"; }
  std::string ProgramFolder() const { return prefix_ + "/lib/lockstep"; }

  // The game headless, started in folder, with script.txt there.
  RunResult PlayHeadless(const std::string& program, const std::string& folder, const std::string& script) {
    std::ofstream(folder + "/script.txt") << script;
    return RunProgram(program, folder,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder + "/Windows"},
                       {"LOCKSTEP_FAULTS", ""}});
  }

  std::string root_;
  std::string prefix_;
  std::string elsewhere_;
};

// Exactly these files, and nothing else: the program and its data side by side, the
// launcher, the desktop entry, the licence, the icon at each size (and the resource library, when the
// build makes one).
TEST_F(InstalledGame, InstallsTheProgramBesideItsDataAndTheDesktopFiles) {
  const std::string bin = LOCKSTEP_BIN_DIR;
  struct Expected {
    std::string path;
    unsigned mode;
    std::string sameAs;  // a built file with the same bytes; "" for none
    std::string start;   // what the file begins with
  };
  std::vector<Expected> expected = {
      {"bin/lockstep", 0755, "", "#!/bin/sh\n"},
      {"lib/lockstep/lockstep", 0755, "", "\x7f" "ELF"},
      {"lib/lockstep/Data.dat", 0644, bin + "/Data.dat", ""},
      {"share/applications/lockstep.desktop", 0644, "", "[Desktop Entry]\n"},
      {"share/doc/lockstep/copyright", 0644, "", "Lockstep\n\nCopyright (c) "},
  };
  for (int size : kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    expected.push_back({"share/icons/hicolor/" + name + "/apps/lockstep.png", 0644, "", "\x89PNG"});
  }
  if (kResourceLibraryBuilt) expected.push_back({"lib/lockstep/Wemdor_DLL.dll", 0644, bin + "/Wemdor_DLL.dll", ""});

  std::map<std::string, unsigned> installed = FilesUnder(prefix_);
  std::set<std::string> expectedPaths;
  for (const Expected& file : expected) {
    SCOPED_TRACE(file.path);
    expectedPaths.insert(file.path);
    auto found = installed.find(file.path);
    ASSERT_NE(found, installed.end()) << "not installed";
    EXPECT_EQ(found->second, file.mode) << std::oct << found->second;
    const std::string bytes = ReadBytes(prefix_ + "/" + file.path);
    if (!file.sameAs.empty()) {
      EXPECT_TRUE(bytes == ReadBytes(file.sameAs)) << "differs from " << file.sameAs;
    }
    EXPECT_EQ(bytes.substr(0, file.start.size()), file.start);
  }
  for (const auto& [path, mode] : installed) EXPECT_TRUE(expectedPaths.count(path)) << "also installed: " << path;
}

// The launcher runs the program in the folder it was started in, wherever the launcher
// is reached from; the program finds its data beside itself, not there.
struct WayIn {
  const char* name;
  enum { Path, Link, RelativeLink, LinkToLink, OnPath } how;
  friend void PrintTo(const WayIn& way, std::ostream* out) { *out << way.name; }
};
class ReachingTheLauncher : public InstalledGame, public ::testing::WithParamInterface<WayIn> {};

TEST_P(ReachingTheLauncher, StartsTheInstalledProgram) {
  const std::string links = root_ + "/links";
  fs::create_directories(links);
  std::string program = Launcher();
  std::vector<std::string> arguments = {"--version"};
  std::map<std::string, std::string> settings;
  switch (GetParam().how) {
    case WayIn::Path:
      break;
    case WayIn::Link:
      fs::create_symlink(Launcher(), links + "/play");
      program = links + "/play";
      break;
    case WayIn::RelativeLink:
      fs::create_symlink("../the prefix/bin/lockstep", links + "/play");
      program = links + "/play";
      break;
    case WayIn::LinkToLink:
      fs::create_symlink(Launcher(), links + "/first");
      fs::create_symlink(links + "/first", links + "/play");
      program = links + "/play";
      break;
    case WayIn::OnPath:
      program = "/bin/sh";
      arguments = {"-c", "lockstep --version"};
      settings["PATH"] = prefix_ + "/bin:/usr/bin:/bin";
      break;
  }
  RunResult run = RunProgram(program, elsewhere_, settings, arguments);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "lockstep " LOCKSTEP_VERSION "\n");
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ReachingTheLauncher,
                         ::testing::Values(WayIn{"ByItsPath", WayIn::Path}, WayIn{"ThroughALink", WayIn::Link},
                                           WayIn{"ThroughARelativeLink", WayIn::RelativeLink},
                                           WayIn{"ThroughALinkToALink", WayIn::LinkToLink},
                                           WayIn{"FoundOnPath", WayIn::OnPath}),
                         CaseName());

// What the launcher's program says and ends with is what the built program says and ends
// with, argument for argument (spaces and quotes included).
TEST_F(InstalledGame, TheLauncherPassesArgumentsAndTheExitStatusThrough) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--version"},
      {"--no such argument"},
      {"--version", "it's"},
      {""},
  };
  const std::string built = root_ + "/built";
  fs::create_directories(built);
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    RunResult launched = RunProgram(Launcher(), elsewhere_, {}, arguments);
    RunResult direct = RunProgram(std::string(LOCKSTEP_BIN_DIR) + "/lockstep", built, {}, arguments);
    ASSERT_NE(direct.status, -1);
    EXPECT_EQ(launched.status, direct.status);
    EXPECT_EQ(launched.output, direct.output);
    EXPECT_EQ(launched.errors, direct.errors);
  }
}

// A launcher left without its program says so and ends as a shell does for a command
// not found.
TEST_F(InstalledGame, TheLauncherWithoutItsProgramSaysWhatIsMissing) {
  fs::remove(ProgramFolder() + "/lockstep");
  RunResult run = RunProgram(Launcher(), elsewhere_, {}, {"--version"});
  EXPECT_EQ(run.status, 127);
  EXPECT_NE(run.errors.find("lockstep: the game is not installed beside this launcher"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("/lib/lockstep/lockstep is missing"), std::string::npos) << run.errors;
}

// The shipped game, title to ending, through the installed launcher, from a folder that
// holds no data: the screenshots land there, the data comes from beside the program, and
// nothing is written into the installed tree.
TEST_F(InstalledGame, TheWholeGameIsPlayedThroughTheLauncherFromAnotherFolder) {
  const std::string solving = root_ + "/solving";
  fs::create_directories(solving);
  std::string script, error;
  ASSERT_TRUE(WholeGameScript(ProgramFolder() + "/Data.dat", solving, script, error)) << error;
  const std::map<std::string, unsigned> before = FilesUnder(prefix_);
  RunResult run = PlayHeadless(Launcher(), elsewhere_, script);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors.find("Data.dat"), std::string::npos) << run.errors;
  ExpectWholeGamePlayed(elsewhere_, script);
  EXPECT_EQ(FilesUnder(prefix_), before) << "the run changed the installed tree";
  EXPECT_FALSE(fs::exists(elsewhere_ + "/Data.dat"));
}

// The installed program finds its device dialog in the library beside it: the dialog
// opens, its second line (the display's own driver) is taken, and the game starts there.
TEST_F(InstalledGame, ChoosingTheDisplayFindsTheDialogBesideTheInstalledProgram) {
  std::ofstream(elsewhere_ + "/script.txt") << "at 0 answer line 1\nat 3000 key 27\n";
  RunResult run = RunProgram(Launcher(), elsewhere_,
                             {{"LOCKSTEP_DRIVER", "headless"},
                              {"LOCKSTEP_SCRIPT", "script.txt"},
                              {"LOCKSTEP_WINDIR", elsewhere_ + "/Windows"},
                              {"LOCKSTEP_FAULTS", ""}},
                             {"--choose-display"});
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_NE(run.errors.find("dialog: DEVICE_DIALOG1\n"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("display: Headless Display\n"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(elsewhere_ + "/Error.txt")) << ReadBytes(elsewhere_ + "/Error.txt");
}

TEST_F(InstalledGame, TheDesktopEntryStartsTheLauncherWithTheInstalledIcon) {
  const std::string entry = ReadBytes(prefix_ + "/share/applications/lockstep.desktop");
  EXPECT_EQ(EntryValue(entry, "Type"), "Application");
  EXPECT_EQ(EntryValue(entry, "Terminal"), "false");
  EXPECT_NE(EntryValue(entry, "Categories").find("Game;"), std::string::npos);
  // Exec names the launcher by the name it has in the installed bin folder, which a
  // desktop finds on PATH.
  const std::string exec = EntryValue(entry, "Exec");
  const std::string command = exec.substr(0, exec.find(' '));
  EXPECT_EQ(command.find('/'), std::string::npos) << exec;
  EXPECT_TRUE(fs::exists(prefix_ + "/bin/" + command)) << exec;
  const std::string icon = EntryValue(entry, "Icon");
  ASSERT_FALSE(icon.empty());
  for (int size : kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_TRUE(fs::exists(prefix_ + "/share/icons/hicolor/" + name + "/apps/" + icon + ".png")) << name;
  }
}

TEST_F(InstalledGame, TheDesktopEntryPassesDesktopFileValidate) {
  if (!HaveCommand("desktop-file-validate")) {
    GTEST_SKIP() << "desktop-file-validate is not installed (Debian's desktop-file-utils; scripts/install-deps)";
  }
  Shell validate = RunShell("desktop-file-validate " + Quoted(prefix_ + "/share/applications/lockstep.desktop"),
                            root_ + "/validate.txt");
  EXPECT_EQ(validate.status, 0) << validate.output;
  // It warns without failing; a warning is a fault of the entry all the same.
  EXPECT_EQ(validate.output, "");
}

// Each installed PNG is the icon the program carries (read as a Windows program reads
// it), every icon pixel a square of whole pixels, transparent where the icon is.
TEST_F(InstalledGame, TheIconsAreTheProgramsOwnIconAtEachSize) {
  IconPicture carried = ReadIconPicture(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconId)));
  ASSERT_TRUE(carried.read);
  ASSERT_EQ(carried.width, 32);
  for (int size : kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    SCOPED_TRACE(name);
    RgbaPng png;
    ASSERT_TRUE(ReadRgbaPng(prefix_ + "/share/icons/hicolor/" + name + "/apps/lockstep.png", png));
    ASSERT_EQ(png.width, size);
    ASSERT_EQ(png.height, size);
    const int factor = size / carried.width;
    int wrong = 0, transparent = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        uint32_t want = carried.At(x / factor, y / factor);
        uint32_t got = png.argb[static_cast<size_t>(y) * size + x];
        if (!carried.Opaque(x / factor, y / factor)) {
          ++transparent;
          wrong += (got >> 24) != 0;
        } else {
          wrong += got != want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    // The board's cut corners show the desktop through.
    EXPECT_GT(transparent, 0);
  }
}

// The package, made by cpack from the build tree as `cpack -G DEB` in build/ makes it.
class DebianPackage : public InstalledGame {
 protected:
  void SetUp() override {
    InstalledGame::SetUp();
    if (HasFatalFailure()) return;
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "dpkg-query"}) {
      if (!HaveCommand(tool)) GTEST_SKIP() << tool << " is not installed (Debian's dpkg-dev; scripts/install-deps)";
    }
    const std::string made = root_ + "/package";
    Shell cpack = RunShell("cd " + Quoted(LOCKSTEP_BUILD_DIR) + " && " + LOCKSTEP_CPACK + " -G DEB -B " + Quoted(made),
                           root_ + "/cpack.txt");
    ASSERT_EQ(cpack.status, 0) << cpack.output;
    for (const fs::directory_entry& entry : fs::directory_iterator(made)) {
      if (entry.path().extension() == ".deb") {
        ASSERT_TRUE(deb_.empty()) << "two packages: " << deb_ << " and " << entry.path();
        deb_ = entry.path().string();
      }
    }
    ASSERT_FALSE(deb_.empty()) << cpack.output;
  }

  std::string Field(const std::string& name) {
    return Trimmed(RunShell("dpkg-deb -f " + Quoted(deb_) + " " + name, root_ + "/field.txt").output);
  }

  std::string deb_;
};

TEST_F(DebianPackage, IsNamedVersionedAndFiledUnderGames) {
  EXPECT_EQ(fs::path(deb_).filename().string().rfind("lockstep_" LOCKSTEP_VERSION "_", 0), 0u) << deb_;
  EXPECT_EQ(Field("Package"), "lockstep");
  EXPECT_EQ(Field("Version"), LOCKSTEP_VERSION);
  EXPECT_EQ(Field("Section"), "games");
  EXPECT_EQ(Field("Architecture"), Trimmed(RunShell("dpkg --print-architecture", root_ + "/arch.txt").output));
  const std::string maintainer = Field("Maintainer");
  EXPECT_LT(maintainer.find(" <"), maintainer.find('@')) << maintainer;
  EXPECT_EQ(maintainer.back(), '>') << maintainer;
  const std::string description = Field("Description");
  EXPECT_NE(description.find("walkers"), std::string::npos) << description;
  EXPECT_NE(description.find('\n'), std::string::npos) << "a synopsis and a long description\n" << description;
  // Package tools show the description as it stands: no line wider than a terminal.
  std::istringstream lines(description);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
}

// Depends names, for every shared library the program links, a package that holds it,
// and the fonts and SoundFont it opens at run time.
TEST_F(DebianPackage, DependsOnTheProgramsLibrariesFontsAndSoundFont) {
  const std::string depends = Field("Depends");
  // The groups of alternatives, versions left out: "a (>= 1) | b" is {a, b}.
  std::vector<std::set<std::string>> groups;
  std::istringstream list(depends);
  std::string group;
  while (std::getline(list, group, ',')) {
    std::set<std::string> names;
    std::istringstream alternatives(group);
    std::string alternative;
    while (std::getline(alternatives, alternative, '|')) {
      alternative = Trimmed(alternative);
      names.insert(alternative.substr(0, alternative.find(' ')));
    }
    groups.push_back(names);
  }
  auto hasGroup = [&](const std::set<std::string>& wanted) {
    return std::find(groups.begin(), groups.end(), wanted) != groups.end();
  };
  EXPECT_TRUE(hasGroup({"fonts-ipafont-gothic"})) << depends;
  EXPECT_TRUE(hasGroup({"fonts-ipafont-mincho"})) << depends;
  EXPECT_TRUE(hasGroup({"fluid-soundfont-gm", "timgm6mb-soundfont"})) << depends;

  Shell needed = RunShell("objdump -p " + Quoted(ProgramFolder() + "/lockstep") + " | awk '$1 == \"NEEDED\" {print $2}'",
                          root_ + "/needed.txt");
  ASSERT_EQ(needed.status, 0) << needed.output;
  std::istringstream sonames(needed.output);
  std::string soname;
  int libraries = 0;
  while (sonames >> soname) {
    ++libraries;
    SCOPED_TRACE(soname);
    // "libsdl2-2.0-0:amd64: /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0"
    Shell owners = RunShell("dpkg-query -S " + Quoted("*/" + soname), root_ + "/owners.txt");
    ASSERT_EQ(owners.status, 0) << owners.output;
    bool named = false;
    std::istringstream lines(owners.output);
    std::string line;
    while (std::getline(lines, line)) {
      std::string package = line.substr(0, line.find_first_of(":,"));
      for (const std::set<std::string>& alternatives : groups) named = named || alternatives.count(package) > 0;
    }
    EXPECT_TRUE(named) << "no package of " << owners.output << "in " << depends;
  }
  EXPECT_GE(libraries, 5) << needed.output;  // SDL2, FreeType, fontconfig, FluidSynth, libpng, X11, ...
}

// The package holds what `cmake --install` lays out, under /usr, owned by root, with the
// same permissions.
TEST_F(DebianPackage, HoldsTheInstalledFilesUnderUsr) {
  Shell contents = RunShell("dpkg-deb -c " + Quoted(deb_), root_ + "/contents.txt");
  ASSERT_EQ(contents.status, 0) << contents.output;
  std::map<std::string, unsigned> packaged;
  std::istringstream lines(contents.output);
  std::string line;
  while (std::getline(lines, line)) {
    // "-rwxr-xr-x root/root  123 2026-01-01 00:00 ./usr/bin/lockstep"
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') continue;
    EXPECT_EQ(mode[0], '-') << line;
    ASSERT_EQ(path.rfind("./usr/", 0), 0u) << line;
    unsigned bits = 0;
    for (size_t i = 1; i < 10 && i < mode.size(); ++i) bits = bits << 1 | (mode[i] != '-');
    packaged[path.substr(6)] = bits;
  }
  EXPECT_EQ(packaged, FilesUnder(prefix_));
}

// The package unpacked as dpkg would lay it out plays: its title is the built program's
// title, pixel for pixel, and its first stage starts on a click.
TEST_F(DebianPackage, PlaysHeadlessFromTheUnpackedPackage) {
  const std::string unpacked = root_ + "/unpacked";
  Shell extract = RunShell("dpkg-deb -x " + Quoted(deb_) + " " + Quoted(unpacked), root_ + "/extract.txt");
  ASSERT_EQ(extract.status, 0) << extract.output;
  const std::string script = "at 1000 shot title.png\nat 1100 click\nat 3000 shot stage.png\nat 3100 key 27\n"
                             "at 3600 key 27\n";
  const std::string built = root_ + "/built";
  fs::create_directories(built);
  RunResult packaged = PlayHeadless(unpacked + "/usr/bin/lockstep", elsewhere_, script);
  RunResult direct = PlayHeadless(std::string(LOCKSTEP_BIN_DIR) + "/lockstep", built, script);
  EXPECT_EQ(packaged.status, 255) << packaged.errors;
  EXPECT_EQ(direct.status, 255) << direct.errors;
  EXPECT_EQ(packaged.errors.find("Data.dat"), std::string::npos) << packaged.errors;
  EXPECT_EQ(packaged.errors, direct.errors);
  for (const char* shot : {"title.png", "stage.png"}) {
    SCOPED_TRACE(shot);
    RgbPicture fromPackage, fromBuild;
    ASSERT_TRUE(ReadPng(elsewhere_ + "/" + shot, fromPackage));
    ASSERT_TRUE(ReadPng(built + "/" + shot, fromBuild));
    EXPECT_TRUE(fromPackage.pixels == fromBuild.pixels);
  }
}

}  // namespace
}  // namespace lockstep::testing
