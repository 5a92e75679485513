/*
 * Sets up the type property sheet: the key path is the fixed prefix followed by the caller's key
 * name, modify mode edits an owned copy of the list, and the active tab is stored under that key
 * on every destroy but read back only in modify mode.
 */
#include "app/referencedata/QelTypePropSheet.h"

#include "QelCommon/QelTypeListLean.h"
#include "framework/core/WinUser.h"

namespace {

constexpr WCHAR kSettingsKeyPrefix[] = u"SOFTWARE\\Quellorax\\QelDev\\";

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
    // The copy keeps edits away from the caller's list until the caller takes it; with a null list
    // m_pList stays null.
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
  if (m_nMode == kModeModify) {
    CQelDevPropSheet::LoadDefaultTab(m_strKeyPath.GetBuffer());
  }
}

void CQelTypePropSheet::OnDestroy() {
  SaveDefaultTab(m_strKeyPath.GetBuffer());
  CQelDevPropSheet::OnDestroy();
}
