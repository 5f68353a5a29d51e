// MultiByteToWideChar: the system's code page is 932 (Shift-JIS).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace lockstep {
namespace {

// Holds MultiByteToWideChar to a table of texts it must decode and to a list of calls it must
// refuse. A Conversion row carries the arguments of a call and the wide text expected; CodePage
// hands the rows one by one to a test body that asks for the size, then converts into a buffer
// with guard characters behind it. The CodePageErrors tests need no rows and make their calls
// directly.
struct Conversion {
  const char* name;
  UINT codePage;
  DWORD flags;
  std::string bytes;
  int length;  // -1: up to and with the NUL
  // Its size is also the count the call must return, so a row of length -1 ends in L'\0': the 11
  // characters of ".\Title.mid" are expected as 12.
  std::wstring wide;
  friend void PrintTo(const Conversion& tested, std::ostream* out) { *out << tested.name; }
};

class CodePage : public ::testing::TestWithParam<Conversion> {};

TEST_P(CodePage, DecodesShiftJis) {
  const Conversion& c = GetParam();
  // A null buffer of size 0 asks for the count alone and writes nothing.
  int needed = MultiByteToWideChar(c.codePage, c.flags, c.bytes.c_str(), c.length, nullptr, 0);
  ASSERT_EQ(needed, static_cast<int>(c.wide.size()));
  // Four '#' stand behind the needed characters; the call is told of needed only, so the first '#'
  // must survive it.
  std::vector<wchar_t> out(static_cast<size_t>(needed) + 4, L'#');
  ASSERT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.c_str(), c.length, out.data(), needed), needed);
  EXPECT_EQ(std::wstring(out.data(), static_cast<size_t>(needed)), c.wide);
  EXPECT_EQ(out[static_cast<size_t>(needed)], L'#') << "wrote past what it said";
}

// The row's name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores. In the Kanji row 9 bytes give 5 characters: four pairs and the one-byte space.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodePage,
    ::testing::Values(
        // ".\Title.mid", as the music loader widens it: the backslash stays a backslash.
        Conversion{"AsciiPath", CP_ACP, MB_PRECOMPOSED, ".\\Title.mid", -1, std::wstring(L".\\Title.mid") + L'\0'},
        Conversion{"CountedWithoutNul", CP_ACP, 0, "abc", 2, L"ab"},
        // "ＭＳ 明朝"
        Conversion{"Kanji", 932, 0, "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", 9, L"\xFF2D\xFF33 \x660E\x671D"},
        // "ｱｲ", half-width katakana, one byte each
        Conversion{"HalfWidthKana", CP_ACP, 0, "\xb1\xb2", 2, L"\xFF71\xFF72"},
        Conversion{"LoneLeadByte", CP_ACP, 0, "a\x82", 2, L"a\x30FB"},
        Conversion{"ThreadCodePage", CP_THREAD_ACP, 0, "x", 1, L"x"},
        // "明朝" in UTF-8, and a byte that is no UTF-8
        Conversion{"Utf8", CP_UTF8, 0, "\xe6\x98\x8e\xe6\x9c\x9d", 6, L"\x660E\x671D"},
        Conversion{"Utf8Invalid", CP_UTF8, 0, "a\xff", 2, L"a\xFFFD"}),
    [](const ::testing::TestParamInfo<Conversion>& tested) { return std::string(tested.param.name); });

TEST(CodePageErrors, RefusesWhatItCannotDo) {
  wchar_t out[8];
  // Clears the last error, so that the first check cannot pass on a value left from earlier. Each
  // later check follows its call directly, before another call can replace the code.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The same flag is accepted with CP_ACP in the AsciiPath row; it is the pairing with CP_UTF8
  // that is refused.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0x100, "a", 1, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 1, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -2, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 8), 0);
  // Six characters into room for three: the result is 0, not the count that did fit.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 6, out, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The bytes of the LoneLeadByte row, which decode to U+30FB there; with this flag they are an
  // error instead.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\x82", 2, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageErrors, ALongTextIsDecodedWhole) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\x8d\x91";  // "国"
  // 6000 bytes make 3000 characters; a conversion done in pieces must not lose or split a pair
  // where two pieces meet.
  int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  ASSERT_EQ(needed, 3000);
  std::vector<wchar_t> out(3000);
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), 3000), 3000);
  EXPECT_EQ(std::count(out.begin(), out.end(), L'\x56FD'), 3000);
}

}  // namespace
}  // namespace lockstep
