// A window class or resource named by a string is never taken for a number: the integer
// names are the addresses below 0x10000, so the program's strings, wherever they are kept
// (its constant data, its writable data, the stack, the heap), must lie above them. The
// browser's build links its data above 1 MiB for this.
#include <windows.h>

#include <memory>
#include <string>

#include "support/headless_platform.h"

namespace lockstep {
namespace {

using ResourceNames = testing::HeadlessPlatform;

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

char writableName[] = "Writable";
const char constantName[] = "Constant";

struct Stored {
  const char* where;
  const char* name;
};

TEST_F(ResourceNames, AStringNameIsNeverANumber) {
  char onTheStack[] = "Stacked";
  const auto onTheHeap = std::make_unique<std::string>("Allocated");
  const Stored names[] = {
      {"a literal", "GameApp"},
      {"constant data", constantName},
      {"writable data", writableName},
      {"the stack", onTheStack},
      {"the heap", onTheHeap->c_str()},
  };
  for (const Stored& stored : names) {
    SCOPED_TRACE(stored.where);
    EXPECT_FALSE(IS_INTRESOURCE(stored.name));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Quiet;
    windowClass.lpszClassName = stored.name;
    ASSERT_NE(RegisterClassA(&windowClass), 0) << "the name was taken for a number";
    HWND window = CreateWindowExA(0, stored.name, nullptr, WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    char className[32] = {};
    EXPECT_EQ(GetClassNameA(window, className, sizeof className), static_cast<int>(std::string(stored.name).size()));
    EXPECT_STREQ(className, stored.name);
    DestroyWindow(window);
  }
}

TEST_F(ResourceNames, ANumberIsNeverAString) {
  for (WORD number : {WORD{1}, WORD{32512}, WORD{0xFFFF}}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEA(number)));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Quiet;
    windowClass.lpszClassName = MAKEINTRESOURCEA(number);
    EXPECT_EQ(RegisterClassA(&windowClass), 0) << "an atom is no class name here";
  }
}

}  // namespace
}  // namespace lockstep
