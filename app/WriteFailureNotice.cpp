#include "app/WriteFailureNotice.h"

#include <QMetaObject>

#include "app/ResourceText.h"
#include "wince/DevicePath.h"
#include "wince/WriteFailures.h"

namespace {

constexpr UINT kIdsNotStored = 200;         // "La modification n'a pas pu être enregistrée dans « %s » : %s..."
constexpr UINT kIdsDiskFull = 201;
constexpr UINT kIdsAccessDenied = 202;
constexpr UINT kIdsInUse = 203;
constexpr UINT kIdsFileSystemError = 204;

UINT ReasonFor(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kIdsDiskFull;
    case ERROR_ACCESS_DENIED:
      return kIdsAccessDenied;
    case ERROR_TIMEOUT:
      return kIdsInUse;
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

void WriteFailureNotice::OnWriteFailure(const std::filesystem::path& file, DWORD error) {
  if (m_told.exchange(true)) {
    return;
  }
  // Called while the store or the registry is held, maybe on another thread: the box waits for
  // the event loop.
  const CString text = Text(file, error);
  QMetaObject::invokeMethod(
      &m_context, [this, text] { qel::WarningBox(m_owner, text, MB_OK | MB_ICONWARNING); },
      Qt::QueuedConnection);
}
