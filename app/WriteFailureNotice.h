#pragma once
// Tells the user, once, that a change could not be stored: the registry and the object store
// report every write that the file system refused (a full disk, a folder made read-only); the
// first one puts up a warning box that names the file and the reason, later ones are only
// logged. What was stored before stays stored; the box is shown from the event loop, never in
// the middle of a write.
//
// The document tells of its commands' refused writes itself, one box per change that was not
// made (ChangeText); those do not reach the notice.

#include <QObject>

#include <atomic>
#include <filesystem>

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class WriteFailureNotice {
 public:
  // Listens from now on, until destroyed. The box is owned by the window given (may be null).
  explicit WriteFailureNotice(HWND owner = nullptr);
  ~WriteFailureNotice();
  WriteFailureNotice(const WriteFailureNotice&) = delete;
  WriteFailureNotice& operator=(const WriteFailureNotice&) = delete;

  void SetOwner(HWND owner) { m_owner = owner; }
  bool HasTold() const { return m_told; }

  // The text of the box for a failed write to the file.
  static CString Text(const std::filesystem::path& file, DWORD error);
  // The text of the box for a change (its description) that was not made because the store
  // refused its records: textId's format takes the description, the file and the reason.
  static CString ChangeText(UINT textId, LPCWSTR description, const std::filesystem::path& file,
                            DWORD error);

 private:
  void OnWriteFailure(const std::filesystem::path& file, DWORD error);

  QObject m_context;  // queued boxes die with the notice
  std::atomic<bool> m_told{false};
  std::atomic<HWND> m_owner;
};
