#pragma once
// The shared frame of the reference-item property sheets (activity type, person): the two
// modes, the list the sheet edits, the last tab, and the rules for editing several items at
// once that their pages follow.
//
// In create mode the sheet edits the caller's own list (it holds the new item); in modify
// mode an owning deep copy of it, which the caller takes with DetachList(true) after IDOK.
// The sheet writes nothing to the database and builds no command. The active page is stored
// as DWORD "DefaultTabIndex" under the sheet's key on every close, and read back as the start
// page in modify mode only. The help button and the OK/Cancel-only buttons come from the
// program's sheet base.
//
// Editing several items at once follows the rules of CMultiItemFields, which the sheet offers
// its pages.

#include <memory>

#include "QelCommon/StringLean.h"
#include "app/dialogs/QelDevPropSheet.h"
#include "app/referencedata/MultiItemFields.h"

class CQelDevSettings;
class CQelTypeListLean;

class CQelTypePropSheet : public CQelDevPropSheet, public CMultiItemFields {
 public:
  static constexpr int kModeCreate = 0;
  static constexpr int kModeModify = 1;

  // keyName: the sheet's key below SOFTWARE\Quellorax\QelDev (HKEY_LOCAL_MACHINE).
  CQelTypePropSheet(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId, CWnd* parent,
                    UINT startPage, LPCWSTR keyName);
  ~CQelTypePropSheet() override;

  // The edited list. In modify mode with take the caller becomes its owner.
  CQelTypeListLean* DetachList(bool take);
  int GetMode() const { return m_nMode; }
  CQelDevSettings* GetSettings() const { return m_pSettings; }
  const CStringLean& GetKeyPath() const { return m_strKeyPath; }

 protected:
  // The start page: DefaultTabIndex in modify mode, when stored and not 0.
  void LoadDefaultTab();
  // Stores the active page, then the framework's handling.
  void OnDestroy() override;

  int m_nMode;
  CQelTypeListLean* m_pList;
  CQelDevSettings* m_pSettings;
  CStringLean m_strKeyPath;

 private:
  std::unique_ptr<CQelTypeListLean> m_ownedList;  // the copy, in modify mode, until taken
};
