#pragma once
// Tells the user, once, that a change could not be stored: the registry and the object store
// report every write that the file system refused (a full disk, a folder made read-only); the
// first one puts up a warning box that names the file and the reason, later ones are only
// logged. What was stored before stays stored; the box is shown from the event loop, never in
// the middle of a write, nor while the progress window of the start's work is up (it waits for
// the window to go: qel::ProgressEventGate).
//
// Damage found in a file (ERROR_BADDB: the store refuses every later call) is told once per file
// in a box of its own, by whoever meets it first: the notice for what nobody else captured, or
// the document, which names what could not be read or stored (TakeDamageToTell).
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
  // The text of the box for damage found in the file: what could not be read or stored there
  // (a sentence), and that the next start checks the file.
  static CString DamageText(const std::filesystem::path& file, const CString& what);
  // True the first time it is asked for the file in this process: the caller then tells the
  // user of the damage (DamageText). Later refusals of the file are told as changes not stored.
  static bool TakeDamageToTell(const std::filesystem::path& file);
  // What stands for a day whose activities could not be read, with the reason (the error).
  static CString UnreadableDayText(DWORD error);
  // The box of an action (its name) refused because the shown day could not be read.
  static CString RefusedOnUnreadableDayText(LPCWSTR action, DWORD error);

 private:
  void OnWriteFailure(const std::filesystem::path& file, DWORD error);
  // Puts up the warning box once the event loop turns outside a progress window.
  void ShowSoon(const CString& text);

  QObject m_context;  // queued boxes die with the notice
  std::atomic<bool> m_told{false};
  std::atomic<HWND> m_owner;
};
