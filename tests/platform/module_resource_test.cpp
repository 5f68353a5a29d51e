// FindResourceA and friends: the program carries no resources of its own; registered ones
// are found by type and name as Windows finds them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/resources.h"

namespace lockstep {
namespace {

#define RT_DIALOG_ID MAKEINTRESOURCEA(5)

TEST(ModuleResources, TheProgramCarriesNoBitmaps) {
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, ".\\Image.bmp", RT_BITMAP), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "Image.bmp", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, nullptr, RT_BITMAP), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(ModuleResources, RegisteredOnesAreFoundByTypeAndName) {
  int library = 0;
  auto module = reinterpret_cast<HMODULE>(&library);
  platform::RegisterModuleResource(module, RT_DIALOG_ID, "DEVICE_DIALOG1", "template");
  platform::RegisterModuleResource(module, RT_DIALOG_ID, MAKEINTRESOURCEA(7), "seven");

  HRSRC found = FindResourceA(module, "device_dialog1", RT_DIALOG_ID);
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module, found);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(SizeofResource(module, found), 8u);
  EXPECT_EQ(std::memcmp(LockResource(loaded), "template", 8), 0);
  EXPECT_FALSE(FreeResource(loaded));

  EXPECT_NE(FindResourceA(module, "#7", RT_DIALOG_ID), nullptr);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(7), "#5"), nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResourceA(module, "OTHER", RT_DIALOG_ID), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(module, "DEVICE_DIALOG1", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // Another module's resources are not the program's.
  EXPECT_EQ(FindResourceA(nullptr, "DEVICE_DIALOG1", RT_DIALOG_ID), nullptr);

  platform::RegisterModuleResource(module, RT_DIALOG_ID, "DEVICE_DIALOG1", "new");
  EXPECT_EQ(SizeofResource(module, FindResourceA(module, "DEVICE_DIALOG1", RT_DIALOG_ID)), 3u);
}

// A resource library the program registers itself (the game's own library is a real file,
// see resource_library_test.cpp): loaded by LoadLibraryA from any folder in any letter
// case, its resources found in it and nowhere else.
TEST(ModuleResources, ARegisteredResourceLibraryLoadsAndHoldsItsResources) {
  HMODULE library = platform::RegisterResourceLibrary("Registered_DLL.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(platform::RegisterResourceLibrary("REGISTERED_DLL.DLL"), library);
  EXPECT_NE(library, GetModuleHandleA(nullptr));
  EXPECT_EQ(LoadLibraryA("Registered_DLL.dll"), library);
  EXPECT_EQ(LoadLibraryA("registered_dll.DLL"), library);
  EXPECT_EQ(LoadLibraryA(".\\Registered_DLL.dll"), library);
  EXPECT_EQ(LoadLibraryA("C:/Games/Registered_DLL.dll"), library);
  EXPECT_EQ(LoadLibraryA("Registered_DLL"), library);  // ".dll" is understood
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("Registered.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(platform::RegisterResourceLibrary(""), nullptr);

  platform::RegisterModuleResource(library, RT_DIALOG, "DEVICE_DIALOG1", "dialog");
  HMODULE loaded = LoadLibraryA("Registered_DLL.dll");
  HRSRC found = FindResourceA(loaded, "DEVICE_DIALOG1", RT_DIALOG);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(loaded, found), 6u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(loaded, found)), "dialog", 6), 0);
  EXPECT_EQ(FindResourceA(nullptr, "DEVICE_DIALOG1", RT_DIALOG), nullptr);  // not the program's
  EXPECT_TRUE(FreeLibrary(loaded));
}

}  // namespace
}  // namespace lockstep
