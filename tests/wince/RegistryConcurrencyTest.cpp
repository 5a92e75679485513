// Several processes share one registry file: two writers at once must both be stored whole.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/Registry.h"

namespace {

constexpr int kWritesPerProcess = 200;
constexpr const char16_t* kSharedKey = u"SOFTWARE\\Quellorax\\Shared";

std::u16string ItemName(int writer, int item) {
  std::string name = "w" + std::to_string(writer) + "-" + std::to_string(item);
  return std::u16string(name.begin(), name.end());
}

// What one writer process does; its exit code: 0 when every call succeeded.
using Writer = int (*)(HKEY shared, int writer);

int WriteValues(HKEY shared, int writer) {
  for (int item = 0; item < kWritesPerProcess; ++item) {
    const DWORD value = static_cast<DWORD>(item);
    if (RegSetValueExW(shared, ItemName(writer, item).c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&value), sizeof(value)) != ERROR_SUCCESS) {
      return 2;
    }
  }
  return 0;
}

int CreateSubKeys(HKEY shared, int writer) {
  for (int item = 0; item < kWritesPerProcess; ++item) {
    HKEY child = nullptr;
    if (RegCreateKeyExW(shared, ItemName(writer, item).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &child, nullptr) != ERROR_SUCCESS) {
      return 2;
    }
    RegCloseKey(child);
  }
  return 0;
}

int RunWriter(Writer write, int writer) {
  HKEY shared = nullptr;
  // Both writers create the key (and, on a new device, the registry itself) at the same moment.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSharedKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &shared, nullptr) != ERROR_SUCCESS) {
    return 1;
  }
  const int result = write(shared, writer);
  RegCloseKey(shared);
  return result;
}

// Starts two writer processes that begin together and returns their exit statuses.
std::vector<int> RunTwoWriters(Writer write) {
  int start[2];
  if (pipe(start) != 0) {
    return {};
  }
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char ignored;
      // Returns when the parent closes its end: both children are released at once.
      [[maybe_unused]] ssize_t released = read(start[0], &ignored, 1);
      _exit(RunWriter(write, writer));
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  std::vector<int> statuses;
  for (pid_t child : children) {
    int status = -1;
    waitpid(child, &status, 0);
    statuses.push_back(status);
  }
  return statuses;
}

int WriteNothing(HKEY /*shared*/, int /*writer*/) { return 0; }

// A new registry appears whole: a process that starts while another one makes it never finds it
// half made (without its tables, or without its version), and refuses nothing.
TEST(RegistryConcurrency, TwoProcessesStartingOnANewDeviceBothOpenTheRegistry) {
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    qel::test::TempDataFolder device;
    for (int status : RunTwoWriters(WriteNothing)) {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const std::vector<std::string> left = {".registry.sqlite3.new", ".registry.sqlite3.new-wal"};
    for (const std::string& name : left) {
      EXPECT_FALSE(std::filesystem::exists(device.Path() / name)) << "nothing of the making stays";
    }
  }
}

TEST(RegistryConcurrency, TwoProcessesWritingTheSameKeyLoseNothing) {
  struct Case {
    const char* name;
    Writer write;
    bool values;  // else subkeys
  };
  const std::vector<Case> cases = {
      {"values", WriteValues, true},
      {"subkeys", CreateSubKeys, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDataFolder device;
    for (int status : RunTwoWriters(c.write)) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &shared), ERROR_SUCCESS);
    for (int writer = 0; writer < 2; ++writer) {
      for (int item = 0; item < kWritesPerProcess; ++item) {
        const std::u16string name = ItemName(writer, item);
        if (c.values) {
          DWORD value = 0, size = sizeof(value);
          ASSERT_EQ(RegQueryValueExW(shared, name.c_str(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&value), &size),
                    ERROR_SUCCESS);
          EXPECT_EQ(value, static_cast<DWORD>(item));
        } else {
          HKEY child = nullptr;
          ASSERT_EQ(RegOpenKeyExW(shared, name.c_str(), 0, KEY_READ, &child), ERROR_SUCCESS);
          RegCloseKey(child);
        }
      }
    }
    RegCloseKey(shared);
  }
}

}  // namespace

namespace {

// A writer killed before it copied its log back into the registry, then the registry removed: the
// next use makes a new registry, and the log left behind is set aside, never applied to it.
TEST(RegistryConcurrency, ALogLeftByARegistryThatIsGoneIsSetAsideAndNeverApplied) {
  qel::test::TempDataFolder device;
  const std::filesystem::path file = device.Path() / "registry.sqlite3";
  for (int status : RunTwoWriters(CreateSubKeys)) {  // each ends without closing the registry
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  ASSERT_GT(std::filesystem::file_size(file.string() + "-wal"), 32u);
  std::filesystem::remove(file);

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &key), ERROR_SUCCESS)
      << "nothing of the log replayed";
  int setAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(device.Path())) {
    setAside += entry.path().filename().string().starts_with("registry.sqlite3-wal.orphan-");
  }
  EXPECT_EQ(setAside, 1);
}

}  // namespace
