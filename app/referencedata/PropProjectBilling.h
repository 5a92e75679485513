#pragma once
// The page "Coûts" of the project sheet: the cost centre, typed or picked from the cost
// centres the projects dialog knows, and the project's own hourly rate, or none to inherit
// the nearest ancestor's. With several projects, a cost centre or rate on which they differ
// shows empty and stays untouched unless the user changes it.
//
// The entry without a rate is told from the rates by its item data (it has none), never by
// its place: the list is sorted, and a rate whose name sorts first ("100 EUR") stays a rate.

#include <set>
#include <string>

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;
class QComboBox;

class CPropProjectBilling : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 168;
  static constexpr int kHeaderStatic = 1121;
  static constexpr int kCostCenterCombo = 1120;
  static constexpr int kRateList = 1068;

  // The distinct cost centres of the projects the dialog listed.
  using CostCenters = std::set<std::u16string, std::less<>>;

  CPropProjectBilling(int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }
  // The cost centres offered in the box; the page does not own them.
  void SetTypeList(const CostCenters* costCenters) { m_pCostCenters = costCenters; }

  bool IsCostCenterMixed() const { return m_bMixedCostCenter; }
  bool IsRateMixed() const { return m_bMixedRate; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  QComboBox* CostCenterBox() const;
  QComboBox* RateList() const;
  void FillCostCenters(const CString& common);
  // Answers whether the common rate is one of the listed rates.
  bool FillRates(const CString& commonRateId);
  // Whether every project inherits a rate from an ancestor.
  bool AllInherit() const;

  CQelDevSettings* m_pSettings;
  CQelTypeListLean* m_pList = nullptr;
  const CostCenters* m_pCostCenters = nullptr;
  CString m_strInherited;
  CWnd m_headerStatic;
  bool m_bMixedCostCenter = false;
  bool m_bMixedRate = false;
};
