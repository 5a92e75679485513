#include "app/referencedata/QelTypePropSheet.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "framework/core/WinUser.h"
#include "wince/WideQString.h"

namespace {

constexpr WCHAR kSettingsKeyPrefix[] = u"SOFTWARE\\Quellorax\\QelDev\\";
constexpr WCHAR kDefaultTabValue[] = u"DefaultTabIndex";
constexpr UINT kIndeterminate = 2;

QString ToQt(const CStringLean& text) {
  return qel::WideToQString(text.GetBuffer() != nullptr ? text.GetBuffer() : u"", text.GetLength());
}

}  // namespace

CQelTypePropSheet::CQelTypePropSheet(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId,
                                     CWnd* parent, UINT startPage, LPCWSTR keyName)
    : CQelDevPropSheet(captionId, parent, startPage),
      m_nMode(mode),
      m_pList(list),
      m_pSettings(settings),
      m_strKeyPath(kSettingsKeyPrefix) {
  m_strKeyPath.Append(CStringLean(keyName));
  if (m_nMode == kModeModify && list != nullptr) {
    m_ownedList = std::make_unique<CQelTypeListLean>(*list);
    m_pList = m_ownedList.get();
  }
}

CQelTypePropSheet::~CQelTypePropSheet() = default;

CQelTypeListLean* CQelTypePropSheet::DetachList(bool take) {
  if (take && m_ownedList != nullptr) {
    return m_ownedList.release();
  }
  return m_pList;
}

void CQelTypePropSheet::LoadDefaultTab() {
  if (m_nMode != kModeModify) {
    return;
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_strKeyPath.GetBuffer(), false, false);
  if (!key.IsOpen()) {
    return;
  }
  const DWORD tab = key.ReadDword(kDefaultTabValue, 0);
  if (tab != 0) {
    m_psh.nStartPage = tab;
  }
}

void CQelTypePropSheet::OnDestroy() {
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_strKeyPath.GetBuffer(), true, false);
  if (key.IsOpen() && GetActiveIndex() >= 0) {
    key.WriteDword(kDefaultTabValue, static_cast<DWORD>(GetActiveIndex()));
  }
  CQelDevPropSheet::OnDestroy();
}

bool CQelTypePropSheet::ShowSharedComment(QPlainTextEdit* edit, const CQelTypeListLean* list) {
  if (edit == nullptr || list == nullptr || list->GetCount() == 0) {
    return false;
  }
  const CStringLean first = list->GetAt(0)->GetComment();
  for (int index = 1; index < list->GetCount(); ++index) {
    if (list->GetAt(index)->GetComment() != first) {
      edit->clear();
      return true;
    }
  }
  // The edit's line break is "\n", the stored one too: the text goes in as it is stored.
  edit->setPlainText(ToQt(first));
  return false;
}

void CQelTypePropSheet::ApplySharedComment(const QPlainTextEdit* edit, CQelTypeListLean* list) {
  if (edit == nullptr || list == nullptr) {
    return;
  }
  QString text = edit->toPlainText();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const CStringLean comment(reinterpret_cast<LPCWSTR>(text.utf16()));
  for (int index = 0; index < list->GetCount(); ++index) {
    list->GetAt(index)->SetComment(comment);
  }
}

void CQelTypePropSheet::ShowSharedFlag(CWnd* page, int boxId, const CQelTypeListLean* list,
                                       const std::function<bool(const CQelTypeLean&)>& read) {
  if (page == nullptr) {
    return;
  }
  const int count = list != nullptr ? list->GetCount() : 0;
  const bool first = count == 0 || read(*list->GetAt(0));
  UINT state = first ? 1 : 0;
  for (int index = 1; index < count; ++index) {
    if (read(*list->GetAt(index)) != first) {
      if (auto* box = qobject_cast<QCheckBox*>(page->GetDlgItemWidget(boxId))) {
        box->setTristate(true);
      }
      state = kIndeterminate;
      break;
    }
  }
  page->CheckDlgButton(boxId, state);
}

void CQelTypePropSheet::ApplySharedFlag(const CWnd* page, int boxId, CQelTypeListLean* list,
                                        const std::function<void(CQelTypeLean&, bool)>& write) {
  if (page == nullptr || list == nullptr) {
    return;
  }
  const UINT state = page->IsDlgButtonChecked(boxId);
  if (state == kIndeterminate) {
    return;
  }
  for (int index = 0; index < list->GetCount(); ++index) {
    write(*list->GetAt(index), state == 1);
  }
}

CStringLean CQelTypePropSheet::TrimmedText(const CWnd* page, int controlId) {
  CString text;
  if (page != nullptr) {
    page->GetDlgItemText(controlId, text);
  }
  text.Trim();
  return CStringLean(text.GetString());
}
