#pragma once
// The document of the document/view model: it keeps its views in the order they were added
// and tells them of changes with hints. It handles commands like any command target and
// needs no window, so a document can live and be tested without widgets.

#include <vector>

#include "framework/core/CmdTarget.h"
#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class CView;

namespace qel {
class DocumentView;
}

class CDocument : public CCmdTarget {
 public:
  CDocument() = default;
  // Views still registered are detached; they are not deleted.
  ~CDocument() override;

  void AddView(qel::DocumentView* pView);  // appended; taken from a previous document first
  void RemoveView(qel::DocumentView* pView);
  const std::vector<qel::DocumentView*>& GetViews() const { return m_views; }

  // Calls OnUpdate(pSender, lHint, pHint) on every view but the sender, in the order the
  // views were added. A view removed meanwhile is not called; one added meanwhile waits
  // for the next update.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCWSTR lpszTitle);

  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified ? TRUE : FALSE; }

  // A new, empty document: DeleteContents, then not modified. Overrides call the base first.
  virtual BOOL OnNewDocument();
  virtual void DeleteContents() {}
  // Asked before the document closes; this framework never saves, so it agrees.
  virtual BOOL SaveModified() { return TRUE; }

 private:
  std::vector<qel::DocumentView*> m_views;
  CString m_strTitle;
  BOOL m_bModified = FALSE;
};
