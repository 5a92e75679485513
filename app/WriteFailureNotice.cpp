#include "app/WriteFailureNotice.h"

#include <mutex>
#include <set>

#include "app/ResourceText.h"
#include "framework/ProgressEventGate.h"
#include "wince/DevicePath.h"
#include "wince/WriteFailures.h"

namespace {

constexpr UINT kIdsNotStored = 200;         // "La modification n'a pas pu être enregistrée dans « %s » : %s..."
constexpr UINT kIdsDiskFull = 201;
constexpr UINT kIdsAccessDenied = 202;
constexpr UINT kIdsInUse = 203;
constexpr UINT kIdsFileSystemError = 204;
constexpr UINT kIdsDamage = 240;            // "Le fichier « %s » est endommagé : %s\n..."
constexpr UINT kIdsSomeDataUnusable = 245;  // "des données n'ont pas pu y être lues ou enregistrées."
constexpr UINT kIdsDamaged = 246;           // "le fichier est endommagé."
constexpr UINT kIdsDayUnreadable = 247;     // "Les activités de ce jour n'ont pas pu être lues, car %s"
constexpr UINT kIdsRefusedOnUnreadableDay = 248;

UINT ReasonFor(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kIdsDiskFull;
    case ERROR_ACCESS_DENIED:
      return kIdsAccessDenied;
    case ERROR_TIMEOUT:
      return kIdsInUse;
    case ERROR_BADDB:
      return kIdsDamaged;
    default:
      return kIdsFileSystemError;
  }
}

}  // namespace

WriteFailureNotice::WriteFailureNotice(HWND owner) : m_owner(owner) {
  qel::SetWriteFailureListener(
      [this](const std::filesystem::path& file, DWORD error) { OnWriteFailure(file, error); });
}

WriteFailureNotice::~WriteFailureNotice() { qel::SetWriteFailureListener(nullptr); }

CString WriteFailureNotice::Text(const std::filesystem::path& file, DWORD error) {
  CString text;
  text.Format(qel::LoadText(kIdsNotStored), qel::WidePathText(file).c_str(), qel::LoadText(ReasonFor(error)).GetString());
  return text;
}

CString WriteFailureNotice::ChangeText(UINT textId, LPCWSTR description,
                                      const std::filesystem::path& file, DWORD error) {
  CString text;
  text.Format(qel::LoadText(textId), description, qel::WidePathText(file).c_str(),
              qel::LoadText(ReasonFor(error)).GetString());
  return text;
}

CString WriteFailureNotice::DamageText(const std::filesystem::path& file, const CString& what) {
  CString text;
  text.Format(qel::LoadText(kIdsDamage), qel::WidePathText(file).c_str(), what.GetString());
  return text;
}

bool WriteFailureNotice::TakeDamageToTell(const std::filesystem::path& file) {
  static std::mutex lock;
  static std::set<std::filesystem::path> told;
  std::lock_guard guard(lock);
  return told.insert(file).second;
}

CString WriteFailureNotice::UnreadableDayText(DWORD error) {
  CString text;
  text.Format(qel::LoadText(kIdsDayUnreadable), qel::LoadText(ReasonFor(error)).GetString());
  return text;
}

CString WriteFailureNotice::RefusedOnUnreadableDayText(LPCWSTR action, DWORD error) {
  CString text;
  text.Format(qel::LoadText(kIdsRefusedOnUnreadableDay), action, qel::LoadText(ReasonFor(error)).GetString());
  return text;
}

void WriteFailureNotice::OnWriteFailure(const std::filesystem::path& file, DWORD error) {
  // Called while the store or the registry is held, maybe on another thread: the box waits for
  // the event loop.
  if (error == ERROR_BADDB) {
    // The damaged file refuses every call from now on: told once, whatever the call was.
    if (TakeDamageToTell(file)) {
      ShowSoon(DamageText(file, qel::LoadText(kIdsSomeDataUnusable)));
    }
    return;
  }
  if (!m_told.exchange(true)) {
    ShowSoon(Text(file, error));
  }
}

void WriteFailureNotice::ShowSoon(const CString& text) {
  // The box runs an event loop of its own: not while a progress window holds the store.
  qel::ProgressEventGate::PostOutsideGates(&m_context,
                                           [this, text] { qel::WarningBox(m_owner, text, MB_OK | MB_ICONWARNING); });
}
