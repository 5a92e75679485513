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
// Editing several items at once: a single-item field is filled and written only for one
// item; a shared text that differs between the items shows empty and is written only once the
// user changed it; a flag that differs shows an indeterminate three-state box that writes
// nothing.

#include <functional>
#include <memory>

#include "QelCommon/StringLean.h"
#include "app/dialogs/QelDevPropSheet.h"

class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;
class QPlainTextEdit;

class CQelTypePropSheet : public CQelDevPropSheet {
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

  // --- The rules of editing several items, for the pages ---
  // Shows the first item's comment, or nothing when the items' comments differ; TRUE then
  // (the text is mixed).
  static bool ShowSharedComment(QPlainTextEdit* edit, const CQelTypeListLean* list);
  // Gives every item the edit's text as comment.
  static void ApplySharedComment(const QPlainTextEdit* edit, CQelTypeListLean* list);
  // Ticks the box as the first item says (ticked for an empty list); a three-state box showing
  // indeterminate when the items differ.
  static void ShowSharedFlag(CWnd* page, int boxId, const CQelTypeListLean* list,
                             const std::function<bool(const CQelTypeLean&)>& read);
  // Writes the box's state to every item unless it is indeterminate.
  static void ApplySharedFlag(const CWnd* page, int boxId, CQelTypeListLean* list,
                              const std::function<void(CQelTypeLean&, bool)>& write);
  // The control's text without leading and trailing white space.
  static CStringLean TrimmedText(const CWnd* page, int controlId);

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
