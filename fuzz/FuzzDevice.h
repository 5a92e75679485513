#pragma once
// A fresh device (data folder) for every input, and one idle device that the process returns to
// between inputs. The registry and the object store keep the connection to the last device they
// used; going back to the idle one lets go of the input's connections within the input, so that
// every input frees what it allocated and the fuzzer's leak check sees only real leaks.

#include <filesystem>
#include <memory>

#include "support/TempDataFolder.h"
#include "wince/ObjectStore.h"
#include "wince/Registry.h"

namespace qel::fuzz {

class InputDevice {
 public:
  InputDevice() {
    Idle();
    folder_ = std::make_unique<qel::test::TempDataFolder>();
  }
  ~InputDevice() {
    folder_.reset();  // back on the idle device
    HANDLE databases = CeFindFirstDatabaseEx(nullptr, 0);
    if (databases != INVALID_HANDLE_VALUE) {
      CloseHandle(databases);
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    }
  }
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  const std::filesystem::path& Path() const { return folder_->Path(); }

 private:
  // Made on first use, the data folder whenever no input runs.
  static void Idle() {
    static qel::test::TempDataFolder idle;
  }

  std::unique_ptr<qel::test::TempDataFolder> folder_;
};

}  // namespace qel::fuzz
