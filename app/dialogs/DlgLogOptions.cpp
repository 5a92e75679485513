/*
 * Edits one module's logging values under its key in the current user's registry. OnInitDialog
 * ticks each box from the values it stands for. Each click handler writes at once and keeps the
 * dependent boxes consistent. OnOK writes only the maximum file size.
 */
#include "app/dialogs/DlgLogOptions.h"

#include <QLineEdit>

#include <cstdint>

#include "QelCommon/RegistryKey.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/LogRegistry.h"
#include "ui_DlgLogOptions.h"

namespace {

constexpr int kProtocolCheck = 1029;
constexpr int kErrorsCheck = 1026;
constexpr int kMessageBoxCheck = 1030;
constexpr int kDetailsCheck = 1028;
constexpr int kMaxSizeEdit = 1027;
constexpr int kMaxSizeDigits = 8;
constexpr int kMaxSizeTextRead = 31;

// A box is ticked only when every one of its values is nonzero; an absent value reads as 0 and so
// unticks it.
bool AllSet(CRegistryKey& key, std::initializer_list<LPCWSTR> names) {
  for (LPCWSTR name : names) {
    if (key.ReadDword(name, 0) == 0) {
      return false;
    }
  }
  return true;
}

// The value of the text's leading digits; 0 without any. A value beyond 32 bits stops at the
// largest one.
DWORD LeadingDecimalValue(const CString& text) {
  // For "120kB" the loop reads 1, 12, 120 and stops at the k. A text of more than ten digits stays
  // at UINT32_MAX instead of wrapping around. A text with no leading digit gives 0.
  std::uint64_t value = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[i] - u'0'), UINT32_MAX);
  }
  return static_cast<DWORD>(value);
}

}  // namespace

CDlgLogOptions::CDlgLogOptions(LPCWSTR module, CWnd* parent) : CDialog(IDD, parent), m_strModule(module) {
  qel::RegisterDialogTemplate<Ui::DlgLogOptions>(IDD);
  OnCommand(kProtocolCheck, &CDlgLogOptions::OnProtocolClicked);
  OnCommand(kErrorsCheck, &CDlgLogOptions::OnErrorsClicked);
  OnCommand(kDetailsCheck, &CDlgLogOptions::OnDetailsClicked);
  OnCommand(kMessageBoxCheck, &CDlgLogOptions::OnMessageBoxClicked);
}

BOOL CDlgLogOptions::OnInitDialog() {
  CDialog::OnInitDialog();
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(m_strModule).GetBuffer(), true, false);
  // Without the key every box stays unticked and the size edit keeps its template limits.
  if (!key.IsOpen()) {
    return TRUE;
  }
  CheckDlgButton(kProtocolCheck, AllSet(key, {u"LevelProtocol"}) ? 1 : 0);
  CheckDlgButton(kErrorsCheck, AllSet(key, {u"LevelErrors", u"LevelWarnings"}) ? 1 : 0);
  CheckDlgButton(kMessageBoxCheck, AllSet(key, {u"MessageBoxOnError", u"MessageBoxOnWarning"}) ? 1 : 0);
  CheckDlgButton(kDetailsCheck, AllSet(key, {u"LevelEnterLeave", u"LevelInfo", u"LevelVerbose"}) ? 1 : 0);
  EnableMessageBoxCheck();
  if (auto* size = qobject_cast<QLineEdit*>(GetDlgItemWidget(kMaxSizeEdit))) {
    size->setMaxLength(kMaxSizeDigits);
  }
  // A stored 0 and a missing value both leave the edit empty, and OnOK then removes the value.
  if (const DWORD maxSize = key.ReadDword(u"MaxFileSize", 0); maxSize != 0) {
    SetDlgItemText(kMaxSizeEdit, CString(std::to_string(maxSize).c_str()));
  }
  return TRUE;
}

void CDlgLogOptions::OnProtocolClicked() {
  const bool ticked = IsDlgButtonChecked(kProtocolCheck) != 0;
  WriteLogProtocol(m_strModule, ticked ? 1 : 0);
  // Unticking a category that "Tous les détails" needs also unticks and clears it.
  if (!ticked) {
    SetDetails(false);
  }
}

void CDlgLogOptions::OnErrorsClicked() {
  const bool ticked = IsDlgButtonChecked(kErrorsCheck) != 0;
  WriteLogErrorsAndWarnings(m_strModule, ticked ? 1 : 0);
  EnableMessageBoxCheck();
  if (!ticked) {
    SetDetails(false);
  }
}

void CDlgLogOptions::OnDetailsClicked() {
  const bool ticked = IsDlgButtonChecked(kDetailsCheck) != 0;
  WriteLogDetails(m_strModule, ticked ? 1 : 0);
  // Ticking "Tous les détails" ticks and writes both categories it needs; unticking it leaves them
  // as they are.
  if (ticked) {
    CheckDlgButton(kProtocolCheck, 1);
    WriteLogProtocol(m_strModule, 1);
    CheckDlgButton(kErrorsCheck, 1);
    WriteLogErrorsAndWarnings(m_strModule, 1);
    EnableMessageBoxCheck();
  }
}

void CDlgLogOptions::OnMessageBoxClicked() {
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(m_strModule).GetBuffer(), true, false);
  if (!key.IsOpen()) {
    return;
  }
  const DWORD ticked = IsDlgButtonChecked(kMessageBoxCheck) != 0 ? 1 : 0;
  key.WriteDword(u"MessageBoxOnError", ticked);
  key.WriteDword(u"MessageBoxOnWarning", ticked);
  BumpLogChangeCounter();
}

// "Tous les détails" unticked by another box: its three values become 0 as if it was clicked.
void CDlgLogOptions::SetDetails(bool on) {
  CheckDlgButton(kDetailsCheck, on ? 1 : 0);
  WriteLogDetails(m_strModule, on ? 1 : 0);
}

// The window option only applies while errors are logged, so its box is disabled while the errors
// box is unticked; its stored values stay.
void CDlgLogOptions::EnableMessageBoxCheck() {
  if (CWnd* messageBox = GetDlgItem(kMessageBoxCheck)) {
    messageBox->EnableWindow(IsDlgButtonChecked(kErrorsCheck) != 0);
  }
}

void CDlgLogOptions::OnOK() {
  CString text;
  GetDlgItemText(kMaxSizeEdit, text);
  // At most 31 characters are read, whatever the edit holds.
  text = text.Left(kMaxSizeTextRead);
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(m_strModule).GetBuffer(), true, false);
  if (key.IsOpen()) {
    if (text.IsEmpty()) {
      key.DeleteValue(u"MaxFileSize");
    } else {
      key.WriteDword(u"MaxFileSize", LeadingDecimalValue(text));
    }
    BumpLogChangeCounter();
  }
  // The dialog closes even when the key could not be opened and nothing was written.
  CDialog::OnOK();
}
