#pragma once
// The page "Divers" of the person sheet: the visible flag of every edited person; when the
// persons differ it shows indeterminate and writes nothing.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CPropPersonMisc : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 156;
  static constexpr int kHeaderStatic = 1078;
  static constexpr int kVisibleCheck = 1077;

  CPropPersonMisc(int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_nMode;
  CQelDevSettings* m_pSettings;
  CQelTypeListLean* m_pList = nullptr;
  CWnd m_headerStatic;
};
