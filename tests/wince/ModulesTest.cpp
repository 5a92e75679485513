/*
 * Tests module loading by device path: LoadLibraryW accepts only libraries inside the installation
 * folder, by device name (.dll in any case) or by file name, and refuses bare names, relative
 * paths and copies elsewhere. The later tests check entry points found with GetProcAddressW, that
 * each load needs its own FreeLibrary, GetModuleHandleW for the program and for loaded libraries,
 * and how GetModuleFileNameW truncates and terminates. Installed builds the device path of a name
 * in the installation folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Modules.h"

namespace {

// The test library in the installation folder (bin/, next to this program), by its device name.
std::u16string Installed(const std::u16string& name) {
  return qel::InstallFolderDevicePath() + name;
}

TEST(Modules, LoadsOnlyFromTheInstallationFolder) {
  qel::test::TempDataFolder elsewhere;
  const std::filesystem::path copy = elsewhere.Path() / "libQelTestModule.so";
  std::filesystem::copy_file(qel::InstallFolder() / "libQelTestModule.so", copy);
  // The installation folder's own name, used to build relative paths and a ".." that comes back
  // into it.
  const std::u16string binName = qel::WidePathText(qel::InstallFolder().filename());

  struct Case {
    const char* name;
    std::u16string path;
    bool loads;
    DWORD error;
  };
  // A path reaching outside the folder fails with ERROR_ACCESS_DENIED even when the file is there,
  // while names that find no file inside fail with ERROR_MOD_NOT_FOUND.
  const std::vector<Case> cases = {
      {"bare name", u"QelTestModule.dll", false, ERROR_MOD_NOT_FOUND},
      {"relative path", binName + u"\\QelTestModule.dll", false, ERROR_MOD_NOT_FOUND},
      {"missing library", Installed(u"QelNoSuchModule.dll"), false, ERROR_MOD_NOT_FOUND},
      {"the folder itself", Installed(u""), false, ERROR_MOD_NOT_FOUND},
      {"copy outside the folder", qel::ToDevicePath(copy), false, ERROR_ACCESS_DENIED},
      {"climbing out with ..",
       Installed(u"..\\..\\..\\..\\..\\..\\..\\..\\..\\..") + qel::ToDevicePath(copy), false,
       ERROR_ACCESS_DENIED},
      {"device name", Installed(u"QelTestModule.dll"), true, 0},
      {"upper-case extension", Installed(u"QelTestModule.DLL"), true, 0},
      {"file name", Installed(u"libQelTestModule.so"), true, 0},
      {".. that stays inside", Installed(u"..\\" + binName + u"\\QelTestModule.dll"), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that a failure's error is known to come from this LoadLibraryW.
    SetLastError(0);
    HMODULE module = LoadLibraryW(c.path.c_str());
    EXPECT_EQ(module != nullptr, c.loads);
    // Each successful load is freed right away, so no case leaves the library loaded for the next.
    if (module) {
      EXPECT_TRUE(FreeLibrary(module));
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Modules, EntryPointsByNameAndMissingOnes) {
  HMODULE module = LoadLibraryW(Installed(u"QelTestModule.dll").c_str());
  ASSERT_NE(module, nullptr);
  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(GetProcAddressW(module, u"QelTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  for (const char16_t* missing : {u"QelLogInit", u"questTestModuleAnswer", u""}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(module, missing), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(GetProcAddressW(module, nullptr), nullptr);

  WCHAR file[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, file, MAX_PATH);
  // The file name is the real library file, not the device name used to load it.
  EXPECT_EQ(std::u16string(file, length), Installed(u"libQelTestModule.so"));

  EXPECT_TRUE(FreeLibrary(module));
  SetLastError(0);
  // A second FreeLibrary of the same handle fails, and the freed handle then serves neither
  // lookups nor its file name.
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcAddressW(module, u"QelTestModuleAnswer"), nullptr);
  EXPECT_EQ(GetModuleFileNameW(module, file, MAX_PATH), 0u);
}

TEST(Modules, EachLoadIsReleasedOnItsOwn) {
  HMODULE first = LoadLibraryW(Installed(u"QelTestModule.dll").c_str());
  HMODULE second = LoadLibraryW(Installed(u"QelTestModule.dll").c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Freeing the first load leaves the second usable: loads are counted one by one.
  EXPECT_TRUE(FreeLibrary(first));
  using Answer = int (*)();
  auto answer = reinterpret_cast<Answer>(GetProcAddressW(second, u"QelTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(FreeLibrary(second));
}

TEST(Modules, ModuleHandlesByName) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(FreeLibrary(program));  // the program's own module is never released
  WCHAR file[MAX_PATH];
  const DWORD length = GetModuleFileNameW(program, file, MAX_PATH);
  EXPECT_EQ(std::u16string(file, length), qel::ToDevicePath(qel::ProgramFile()));

  // Before the load no handle is found by the name; after it the bare name and the full device
  // path both find the loaded module.
  EXPECT_EQ(GetModuleHandleW(u"QelTestModule.dll"), nullptr);
  HMODULE module = LoadLibraryW(Installed(u"QelTestModule.dll").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"QelTestModule.dll"), module);
  EXPECT_EQ(GetModuleHandleW(Installed(u"QelTestModule.dll").c_str()), module);
  // A different name finds nothing, even while a library with a similar name is loaded.
  EXPECT_EQ(GetModuleHandleW(u"QelTestModuleBare.dll"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // After the only load is freed the name is no longer found.
  EXPECT_EQ(GetModuleHandleW(u"QelTestModule.dll"), nullptr);
}

TEST(Modules, ProgramFileName) {
  WCHAR file[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH);
  const std::u16string program(file, length);
  EXPECT_EQ(program, qel::ToDevicePath(qel::ProgramFile()));
  EXPECT_EQ(program.substr(program.rfind(u'\\')), u"\\test_wince");

  struct Case {
    DWORD size;
    DWORD result;
    DWORD error;
  };
  // Too small a buffer gets the truncated text ending in a terminator, returns the buffer's size
  // and sets ERROR_INSUFFICIENT_BUFFER: with 5 it holds 4 characters and a terminator.
  const std::vector<Case> cases = {
      {length + 1, length, 0},
      {length, length, ERROR_INSUFFICIENT_BUFFER},  // no room for the terminator
      {5, 5, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // One more character than the stated size, filled with '#', to catch any write past it.
    std::vector<WCHAR> buffer(c.size + 1, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.size), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    // The terminator sits after the text when it fits, otherwise in the last place of the buffer.
    EXPECT_EQ(buffer[std::min(c.size - 1, length)], 0) << "always terminated";
    EXPECT_EQ(buffer[c.size], u'#') << "never past the buffer";
  }
}

}  // namespace
