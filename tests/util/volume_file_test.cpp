#include "util/volume_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_platform.h"
#include "util/support/archive_bytes.h"

namespace lockstep {
namespace {

using testing::ArchiveFile;
using testing::ArchiveOf;
using testing::ArchiveStart;
using testing::EntryHeader;
using testing::EntryHeaderWithNumbers;
using testing::FilesUnder;
using testing::ReadBytes;
using testing::WriteBytes;
using Files = std::vector<std::string>;

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Refusal {
  std::string name;
  VolumeRefusal why;
};

void CollectRefusal(const VolumeEntry& entry, VolumeRefusal why, void* context) {
  static_cast<std::vector<Refusal>*>(context)->push_back(
      {std::string(entry.name, strnlen(entry.name, sizeof(entry.name))), why});
}

class VolumeFileTest : public testing::HeadlessPlatform {
 protected:
  // The reader as its user makes it: cleared to zero.
  std::unique_ptr<VolumeFile> volume = std::make_unique<VolumeFile>();

  void WriteArchive(const std::string& bytes, const std::string& name = "Data.dat") {
    ASSERT_TRUE(WriteBytes(PathIn(name), bytes));
  }
  std::vector<Refusal> ExtractAllInto(const char* outDir, int expectedResult = 1) {
    std::vector<Refusal> refusals;
    EXPECT_EQ(volume->ExtractAll(".\\Data.dat", outDir, CollectRefusal, &refusals), expectedResult);
    return refusals;
  }
};

TEST_F(VolumeFileTest, DataStartsAfterTheDirectoryAndEachEntryAfterThoseBeforeIt) {
  WriteArchive(ArchiveStart("0003") + EntryHeader("Image.bmp", 5, 42) + EntryHeader("Stage01.mpd", 7) +
               EntryHeader("get.wav", 3, -7) + "AAAAA" + "BBBBBBB" + "CCC");
  ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
  ASSERT_EQ(volume->count, 3);
  EXPECT_STREQ(volume->entries[0].name, "Image.bmp");
  EXPECT_EQ(volume->entries[0].spare, 42);
  EXPECT_EQ(volume->entries[0].size, 5);
  EXPECT_STREQ(volume->entries[2].name, "get.wav");
  EXPECT_EQ(volume->entries[2].spare, -7);
  EXPECT_EQ(volume->DataOffset(0), 384);
  EXPECT_EQ(volume->DataOffset(2), 384 + 5 + 7);

  const char* name = "get.wav";
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", name, nullptr, 0), name);  // the entry's own name
  EXPECT_EQ(ReadBytes(PathIn("get.wav")), "CCC");
  EXPECT_STREQ(volume->ExtractEntry(".\\Data.dat", "Stage01.mpd", "stage.out", 0), "stage.out");
  EXPECT_EQ(ReadBytes(PathIn("stage.out")), "BBBBBBB");
}

TEST_F(VolumeFileTest, AnEmptyArchiveMakesTheFolderAndNoFiles) {
  WriteArchive(ArchiveStart("0000"));
  ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
  EXPECT_EQ(volume->count, 0);
  EXPECT_TRUE(ExtractAllInto("Out").empty());
  EXPECT_TRUE(IsFolder(PathIn("Out")));
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
}

TEST_F(VolumeFileTest, TheDirectoryHoldsExactly256Entries) {
  std::vector<ArchiveFile> files;
  for (int i = 0; i < 256; ++i) files.push_back({testing::NumberedName("f", i), std::to_string(i)});
  WriteArchive(ArchiveOf(files));
  EXPECT_TRUE(ExtractAllInto("Out").empty());
  EXPECT_EQ(volume->count, 256);
  EXPECT_EQ(FilesUnder(PathIn("Out")).size(), 256u);
  EXPECT_EQ(ReadBytes(PathIn("Out/f255")), "255");
}

// The count field is read as formatted input reads "%04d".
TEST_F(VolumeFileTest, CountFieldAsFormattedInputReadsIt) {
  struct Case {
    std::string field;
    int count;
  };
  const Case cases[] = {{"0002", 2}, {"+002", 2}, {" 002", 2}, {"abcd", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count field \"" + c.field + "\"");
    WriteArchive(ArchiveStart(c.field) + EntryHeader("a", 1) + EntryHeader("b", 1) + "xy");
    ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
    EXPECT_EQ(volume->count, c.count);
    if (c.count == 2) {
      EXPECT_STREQ(volume->entries[1].name, "b");
    }
  }
}

// A refused header changes nothing but lastError and unpacks nothing, not even from the
// directory read before.
TEST_F(VolumeFileTest, RefusedHeadersUnpackNothing) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"magic in other letter case", "qmv volumefile V.0.1" "0001" + EntryHeader("keep.bin", 4) + "DATA"},
      {"count beyond the directory", ArchiveStart("0257") + EntryHeader("keep.bin", 4) + "DATA"},
      {"negative count", ArchiveStart("-001") + EntryHeader("keep.bin", 4) + "DATA"},
      {"magic cut short", "QMV VolumeFile"},
      {"empty file", ""},
  };
  WriteArchive(ArchiveOf({{"keep.bin", "good"}}), "Good.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(volume->ReadDirectory(".\\Good.dat"), 1);
    std::memset(volume->lastError, 0, sizeof(volume->lastError));
    WriteArchive(c.bytes);

    EXPECT_EQ(volume->ReadDirectory(".\\Data.dat"), 0);
    EXPECT_STREQ(volume->lastError, "\x83\x77\x83\x62\x83\x5f\x88\xd9\x8f\xed");  // "ヘッダ異常"
    EXPECT_EQ(volume->count, 1);
    EXPECT_STREQ(volume->entries[0].name, "keep.bin");

    EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "keep.bin", "copy.bin", 0), nullptr);
    EXPECT_EQ(volume->ExtractAll(".\\Data.dat", "Out"), 0);
    EXPECT_FALSE(IsFolder(PathIn("Out")));
    EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "Good.dat"}));
  }
}

TEST_F(VolumeFileTest, AMissingArchiveChangesNothing) {
  WriteArchive(ArchiveOf({{"keep.bin", "good"}}));
  ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
  std::strcpy(volume->lastError, "as left");
  EXPECT_EQ(volume->ReadDirectory(".\\Missing.dat"), 0);
  EXPECT_EQ(volume->ExtractAll(".\\Missing.dat", "Out"), 0);
  EXPECT_EQ(volume->ExtractEntry(".\\Missing.dat", "keep.bin", "copy.bin", 0), nullptr);
  EXPECT_EQ(volume->ExtractEntry(nullptr, "keep.bin", "copy.bin", 0), nullptr);
  EXPECT_STREQ(volume->lastError, "as left");
  EXPECT_EQ(volume->count, 1);
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
}

// An archive past the cap is not read at all, whatever its entries say, so that no entry
// can make the game take memory without bound; one at the cap is read.
TEST_F(VolumeFileTest, AnArchiveLargerThanTheCapIsNotRead) {
  const std::string header = ArchiveStart("0001") + EntryHeader("big.bin", MAX_VOLUME_ARCHIVE_SIZE - 144);
  ASSERT_EQ(header.size(), 144u);
  WriteArchive(header);
  // Sparse: the entry's bytes cost no disk.
  ASSERT_EQ(::truncate(PathIn("Data.dat").c_str(), MAX_VOLUME_ARCHIVE_SIZE), 0);
  ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
  EXPECT_EQ(volume->count, 1);

  WriteArchive(ArchiveStart("0001") + EntryHeader("big.bin", MAX_VOLUME_ARCHIVE_SIZE - 143));
  ASSERT_EQ(::truncate(PathIn("Data.dat").c_str(), MAX_VOLUME_ARCHIVE_SIZE + 1), 0);
  volume = std::make_unique<VolumeFile>();
  EXPECT_EQ(volume->ReadDirectory(".\\Data.dat"), 0);
  EXPECT_EQ(volume->count, 0) << "nothing changes";
  EXPECT_STREQ(volume->lastError, "");
  EXPECT_TRUE(ExtractAllInto("Out", 0).empty());
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "big.bin", "copy.bin", 0), nullptr);
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
}

TEST_F(VolumeFileTest, AHeaderCutShortLeavesTheRestEmpty) {
  WriteArchive(ArchiveStart("0003") + EntryHeader("first", 2) + EntryHeader("second", 9).substr(0, 40));
  ASSERT_EQ(volume->ReadDirectory(".\\Data.dat"), 1);
  EXPECT_EQ(volume->count, 3);
  EXPECT_STREQ(volume->entries[0].name, "first");
  EXPECT_EQ(volume->entries[0].size, 2);
  EXPECT_STREQ(volume->entries[1].name, "second");
  EXPECT_EQ(volume->entries[1].size, 0);
  EXPECT_EQ(volume->entries[2].name[0], '\0');
  // No entry's data lies inside the file, and the nameless one has no name to go by.
  std::vector<Refusal> refusals = ExtractAllInto("Out");
  ASSERT_EQ(refusals.size(), 3u);
  EXPECT_EQ(refusals[0].why, VOLUME_BAD_SIZE);
  EXPECT_EQ(refusals[1].why, VOLUME_BAD_SIZE);
  EXPECT_EQ(refusals[2].why, VOLUME_UNSAFE_NAME);
  EXPECT_TRUE(FilesUnder(PathIn("Out")).empty());
}

TEST_F(VolumeFileTest, NamesAreComparedExactly) {
  WriteArchive(ArchiveOf({{"Image.bmp", "pic"}}));
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "image.bmp", nullptr, 0), nullptr);
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "Image.bmp ", nullptr, 0), nullptr);
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "Image", nullptr, 0), nullptr);
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
}

TEST_F(VolumeFileTest, DuplicateNamesBothGiveTheFirstEntrysData) {
  WriteArchive(ArchiveOf({{"dup", "first"}, {"dup", "second!"}}));
  EXPECT_STREQ(volume->ExtractEntry(".\\Data.dat", "dup", "one", 0), "one");
  EXPECT_EQ(ReadBytes(PathIn("one")), "first");
  EXPECT_TRUE(ExtractAllInto("Out").empty());
  EXPECT_EQ(FilesUnder(PathIn("Out")), Files{"dup"});
  EXPECT_EQ(ReadBytes(PathIn("Out/dup")), "first");
}

TEST_F(VolumeFileTest, TargetFolderWithOrWithoutTrailingBackslash) {
  WriteArchive(ArchiveOf({{"a.txt", "alpha"}, {"empty.bin", ""}, {"b.txt", "beta"}}));
  for (const char* outDir : {"Out1", "Out2\\", ".\\Out3", ".\\Out4\\"}) {
    SCOPED_TRACE(outDir);
    EXPECT_TRUE(ExtractAllInto(outDir).empty());
  }
  for (const char* folder : {"Out1", "Out2", "Out3", "Out4"}) {
    SCOPED_TRACE(folder);
    std::string base = PathIn(folder) + "/";
    EXPECT_EQ(FilesUnder(base), (Files{"a.txt", "b.txt", "empty.bin"}));
    EXPECT_EQ(ReadBytes(base + "a.txt"), "alpha");
    EXPECT_EQ(ReadBytes(base + "empty.bin"), "");  // an empty entry is an empty file
    EXPECT_EQ(ReadBytes(base + "b.txt"), "beta");
  }
}

TEST_F(VolumeFileTest, WithoutAFolderItUnpacksIntoTheCurrentDirectory) {
  WriteArchive(ArchiveOf({{"a.txt", "alpha"}}));
  EXPECT_TRUE(ExtractAllInto(nullptr).empty());
  EXPECT_EQ(ReadBytes(PathIn("a.txt")), "alpha");
}

TEST_F(VolumeFileTest, RandomNamesAreEightCapitalsAndTmp) {
  WriteArchive(ArchiveOf({{"a.txt", "alpha"}}));
  const char* name = volume->ExtractEntry(".\\Data.dat", "a.txt", "ignored", 1);
  ASSERT_NE(name, nullptr);
  std::string text = name;
  ASSERT_EQ(text.size(), 12u);
  EXPECT_EQ(text.substr(8), ".tmp");
  for (char letter : text.substr(0, 8)) EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << text;
  EXPECT_EQ(ReadBytes(PathIn(name)), "alpha");
  EXPECT_EQ(ReadBytes(PathIn("ignored")), "<missing>");
  delete[] name;
}

// An entry name is outside input: one that could leave the target folder or name
// another place is skipped, and the entries around it are unpacked.
TEST_F(VolumeFileTest, EntriesWithUnsafeNamesAreSkipped) {
  const std::string absolute = Folder() + "/abs.txt";
  const std::string names[] = {"", ".", "..", absolute, "\\abs.txt", "sub/x.txt", "sub\\x.txt",
                               "..\\up.txt", "../up.txt", "C:up.txt", "a:b", std::string(80, 'n')};
  ASSERT_EQ(::mkdir(PathIn("Out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(PathIn("Out/sub").c_str(), 0755), 0);
  for (const std::string& bad : names) {
    SCOPED_TRACE("name \"" + bad + "\"");
    WriteArchive(ArchiveOf({{"before.txt", "1"}, {bad, "EVIL"}, {"after.txt", "2"}}));
    std::vector<Refusal> refusals = ExtractAllInto("Out");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].why, VOLUME_UNSAFE_NAME);
    EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "Out/after.txt", "Out/before.txt"}));
    if (bad.size() < VOLUME_NAME_SIZE) {
      EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", bad.c_str(), nullptr, 0), nullptr);
      EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "Out/after.txt", "Out/before.txt"}));
    }
  }
}

// A size from the file is checked against the file before any buffer is made.
TEST_F(VolumeFileTest, EntriesWhoseDataDoesNotFitAreSkipped) {
  struct Case {
    const char* what;
    std::string numbers;  // spare and size, 40 characters
  };
  const Case cases[] = {
      {"negative", "00000000000000000000-0000000000000000001"},
      {"one byte past the end", "0000000000000000000000000000000000000005"},
      {"the largest 32-bit size", "0000000000000000000000000000002147483647"},
      {"beyond 32 bits", "0000000000000000000099999999999999999999"},
      {"beyond 32 bits, negative", "00000000000000000000-9999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteArchive(ArchiveStart("0003") + EntryHeader("before.txt", 1) + EntryHeader("after.txt", 1) +
                 EntryHeaderWithNumbers("bad.bin", c.numbers) + "12" + "WXYZ");
    std::vector<Refusal> refusals = ExtractAllInto("Out");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].name, "bad.bin");
    EXPECT_EQ(refusals[0].why, VOLUME_BAD_SIZE);
    EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "bad.bin", "bad.copy", 0), nullptr);
    EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "Out/after.txt", "Out/before.txt"}));
    EXPECT_EQ(ReadBytes(PathIn("Out/after.txt")), "2");
  }
}

// A bad size moves the place of every entry after it, even where the moved place still
// lies in the file: those entries are refused and named too, never unpacked as other bytes.
TEST_F(VolumeFileTest, EveryEntryAfterABadSizeIsRefused) {
  struct Case {
    const char* what;
    std::string numbers;  // spare and size of the bad entry, 40 characters
  };
  const Case cases[] = {
      {"minus one", "00000000000000000000-0000000000000000001"},
      {"minus two", "00000000000000000000-0000000000000000002"},
      {"beyond 32 bits", "0000000000000000000099999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteArchive(ArchiveStart("0004") + EntryHeader("good.txt", 4) + EntryHeaderWithNumbers("bad.bin", c.numbers) +
                 EntryHeader("next.txt", 4) + EntryHeader("last.txt", 3) + "GOOD" + "NEXT" + "LST");
    std::vector<Refusal> refusals = ExtractAllInto("Out");
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_EQ(refusals[0].name, "bad.bin");
    EXPECT_EQ(refusals[0].why, VOLUME_BAD_SIZE);
    EXPECT_EQ(refusals[1].name, "next.txt");
    EXPECT_EQ(refusals[1].why, VOLUME_AFTER_BAD_SIZE);
    EXPECT_EQ(refusals[2].name, "last.txt");
    EXPECT_EQ(refusals[2].why, VOLUME_AFTER_BAD_SIZE);
    EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "next.txt", "next.copy", 0), nullptr);
    EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "Out/good.txt"}));
    EXPECT_EQ(ReadBytes(PathIn("Out/good.txt")), "GOOD");
    std::filesystem::remove_all(PathIn("Out"));
  }
  EXPECT_STREQ(VolumeRefusalText(VOLUME_AFTER_BAD_SIZE), "follows an entry whose size cannot be trusted");
}

TEST_F(VolumeFileTest, AnEntryPutBackIntoTheHeaderIsSkipped) {
  // The negative size before it would make the second entry's bytes part of the header.
  WriteArchive(ArchiveStart("0002") + EntryHeader("bad.bin", -100) + EntryHeader("after.txt", 4) + "DATA");
  std::vector<Refusal> refusals = ExtractAllInto("Out");
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[1].name, "after.txt");
  EXPECT_EQ(refusals[1].why, VOLUME_BAD_SIZE);
  EXPECT_TRUE(FilesUnder(PathIn("Out")).empty());
}

TEST_F(VolumeFileTest, AFailedCopyLeavesNoHalfWrittenFile) {
  WriteArchive(ArchiveOf({{"big.bin", std::string(64 * 1024, 'x')}}));
  ASSERT_TRUE(WriteBytes(PathIn("big.bin"), "old"));
  // Writes beyond 4 KiB fail from here on.
  rlimit previous;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 4096;
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const char* result = volume->ExtractEntry(".\\Data.dat", "big.bin", nullptr, 0);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(ReadBytes(PathIn("big.bin")), "old");
  EXPECT_EQ(FilesUnder(Folder()), (Files{"Data.dat", "big.bin"}));
}

TEST_F(VolumeFileTest, TemporaryNamesNeverTakeOverAnotherEntry) {
  WriteArchive(ArchiveOf({{"a.partial", "first"}, {"a.partial1", "second"}, {"a", "third"}}));
  EXPECT_TRUE(ExtractAllInto("Out").empty());
  EXPECT_EQ(FilesUnder(PathIn("Out")), (Files{"a", "a.partial", "a.partial1"}));
  EXPECT_EQ(ReadBytes(PathIn("Out/a.partial")), "first");
  EXPECT_EQ(ReadBytes(PathIn("Out/a.partial1")), "second");
  EXPECT_EQ(ReadBytes(PathIn("Out/a")), "third");
}

TEST_F(VolumeFileTest, AnOutputThatCannotBeMadeLeavesNothing) {
  WriteArchive(ArchiveOf({{"a.txt", "alpha"}}));
  ASSERT_EQ(::mkdir(PathIn("Taken").c_str(), 0755), 0);
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "a.txt", "Taken", 0), nullptr);        // a folder is there
  EXPECT_EQ(volume->ExtractEntry(".\\Data.dat", "a.txt", "Missing\\a.txt", 0), nullptr);  // no such folder
  EXPECT_TRUE(IsFolder(PathIn("Taken")));
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
}

TEST_F(VolumeFileTest, PathsThatDoNotFitAreNotCut) {
  WriteArchive(ArchiveOf({{"short.txt", "s"}, {std::string(40, 'L'), "l"}}));
  // "<230 characters>\" leaves room for "short.txt" but not for the 40-character name.
  const std::string folder(230, 'd');
  std::vector<Refusal> refusals = ExtractAllInto(folder.c_str());
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].why, VOLUME_PATH_TOO_LONG);
  EXPECT_EQ(FilesUnder(PathIn(folder)), Files{"short.txt"});

  // No room for the backslash after the folder: nothing is done.
  const std::string parent = "p/" + std::string(200, 'q');
  ASSERT_EQ(::mkdir(PathIn("p").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(PathIn(parent).c_str(), 0755), 0);
  const std::string longFolder = "p\\" + std::string(200, 'q') + "\\" + std::string(56, 'r');
  ASSERT_EQ(longFolder.size(), 259u);
  EXPECT_TRUE(ExtractAllInto(longFolder.c_str(), 0).empty());
  EXPECT_FALSE(IsFolder(PathIn(parent + "/" + std::string(56, 'r'))));
  EXPECT_TRUE(ExtractAllInto("", 0).empty());
}

TEST_F(VolumeFileTest, ACurrentDirectoryTooLongForItsTextIsNotUsed) {
  // Its cut, empty answer must not turn into the root folder.
  const std::string name = testing::NumberedName("lockstep-volume-test-", ::getpid());
  WriteArchive(ArchiveOf({{name, "alpha"}}));
  std::string deep = Folder() + "/" + std::string(150, 'x') + "/" + std::string(150, 'y');
  ASSERT_EQ(::mkdir((Folder() + "/" + std::string(150, 'x')).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  std::vector<Refusal> refusals;
  EXPECT_EQ(volume->ExtractAll((Folder() + "/Data.dat").c_str(), nullptr, CollectRefusal, &refusals), 0);
  ASSERT_EQ(::chdir(Folder().c_str()), 0);
  EXPECT_EQ(FilesUnder(Folder()), Files{"Data.dat"});
  EXPECT_EQ(ReadBytes("/" + name), "<missing>");
  std::remove(("/" + name).c_str());
}


// The stop check as the game gives it: it counts the questions and says stop from the
// given one on (0: never).
struct StopAnswers {
  int stopFrom = 0;
  int asked = 0;
  std::vector<Refusal> refusals;
};

void CollectStopRefusal(const VolumeEntry& entry, VolumeRefusal why, void* context) {
  CollectRefusal(entry, why, &static_cast<StopAnswers*>(context)->refusals);
}

bool StopWhenTold(void* context) {
  auto* answers = static_cast<StopAnswers*>(context);
  ++answers->asked;
  return answers->stopFrom != 0 && answers->asked >= answers->stopFrom;
}

// A large entry is written a block at a time and the stop check asked between blocks, so a
// close asked for ends the unpack within a block: the entry being written leaves nothing
// (not even its ".partial"), no later entry is written or told as refused. Small entries
// are never held up by a question.
TEST_F(VolumeFileTest, AStopAskedForBetweenBlocksEndsTheUnpackThere) {
  const std::string big(3 * VOLUME_BLOCK_SIZE + 10, 'b');
  const std::string second(VOLUME_BLOCK_SIZE, 's');
  WriteArchive(ArchiveOf({{"small.txt", "tiny"}, {"big.bin", big}, {"second.bin", second}, {"last.txt", "end"}}));
  struct Case {
    int stopFrom;
    int asked;     // the questions the unpack asked
    Files written;
  };
  const Case cases[] = {
      {0, 4, Files{"big.bin", "last.txt", "second.bin", "small.txt"}},  // before big's blocks 2-4 and before last.txt
      {1, 1, Files{"small.txt"}},                                       // stopped inside big.bin
      {4, 4, Files{"big.bin", "second.bin", "small.txt"}},              // stopped before last.txt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopFrom);
    std::filesystem::remove_all(PathIn("Out"));
    StopAnswers answers;
    answers.stopFrom = c.stopFrom;
    EXPECT_EQ(volume->ExtractAll(".\\Data.dat", "Out", CollectStopRefusal, &answers, StopWhenTold), 1);
    EXPECT_EQ(answers.asked, c.asked);
    EXPECT_TRUE(answers.refusals.empty());
    EXPECT_EQ(FilesUnder(PathIn("Out")), c.written);
    if (!c.written.empty() && c.written.front() == "big.bin") {
      EXPECT_EQ(ReadBytes(PathIn("Out/big.bin")), big);
    }
  }
  // Without a stop check nothing is asked and everything is written, as before.
  std::filesystem::remove_all(PathIn("Out"));
  EXPECT_TRUE(ExtractAllInto("Out").empty());
  EXPECT_EQ(FilesUnder(PathIn("Out")).size(), 4u);
}

}  // namespace
}  // namespace lockstep
