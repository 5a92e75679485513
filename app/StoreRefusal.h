#pragma once
// What the store (or the registry) refused while one step of the document ran: the first refusal
// reported on the thread during the step (see WriteFailureCapture), kept so that the document
// tells the user once the step is over, never while it holds its mutex.

#include <filesystem>
#include <utility>

#include "wince/WinCETypes.h"
#include "wince/WriteFailures.h"

class CStoreRefusal {
 public:
  // Runs the step; what it had refused.
  template <typename Step>
  static CStoreRefusal During(Step&& step) {
    const qel::WriteFailureCapture capture;
    std::forward<Step>(step)();
    return CStoreRefusal(capture.File(), capture.Error());
  }

  bool Failed() const { return m_error != ERROR_SUCCESS; }
  // The file was found damaged: it refuses every call from now on.
  bool IsDamage() const { return m_error == ERROR_BADDB; }
  const std::filesystem::path& File() const { return m_file; }
  DWORD Error() const { return m_error; }

  // Reports the refusal again, now that no capture of the step holds it: the program's notice
  // tells it.
  void PassOn() const;

 private:
  CStoreRefusal(std::filesystem::path file, DWORD error) : m_file(std::move(file)), m_error(error) {}

  std::filesystem::path m_file;
  DWORD m_error;
};
