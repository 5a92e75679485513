#pragma once
// The properties of one or several hourly rates: name (one rate only), comment, rate with its
// unit, and visibility. A field on which the rates differ starts empty (the visibility
// indeterminate) and is written only once the user touched it (CMultiItemFields).
//
// In create mode the dialog edits the caller's list (the one new rate); in modify mode an
// owning deep copy of it, which the caller takes with DetachList(true) after IDOK. The dialog
// writes into the rates of its list and nothing else. Invalid input (an empty name while one
// rate is edited, a rate that is negative, not finite or too large to store) gets a box with
// Retry (the dialog stays open, the texts as typed) and Cancel (the dialog ends with IDCANCEL).

#include <memory>

#include "app/QelDevDlgBase.h"

class CQelTypeListLean;

class CDlgHourlyRate : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 164;
  static constexpr int kHeaderStatic = 1101;
  static constexpr int kNameEdit = 1102;
  static constexpr int kCommentEdit = 1103;
  static constexpr int kRateEdit = 1104;
  static constexpr int kUnitEdit = 1105;
  static constexpr int kVisibleCheck = 1106;

  CDlgHourlyRate(CQelTypeListLean* list, BOOL modify, CQelDevSettings* settings, CWnd* parent);
  ~CDlgHourlyRate() override;

  // The edited rates. In modify mode with take the caller becomes the owner of the copy.
  CQelTypeListLean* DetachList(bool take);

 protected:
  BOOL OnInitDialog() override;
  // Writes the fields into the rates and ends with IDOK, or asks about invalid input.
  void OnOK() override;

 private:
  // The first invalid input's message, 0 when all is well; what is valid is written.
  UINT WriteFields();

  CQelTypeListLean* m_pList;
  std::unique_ptr<CQelTypeListLean> m_ownedList;  // the copy, in modify mode, until taken
  BOOL m_bModify;
  bool m_bMixedComment = false;
  bool m_bMixedRate = false;
  bool m_bMixedUnit = false;
  bool m_bMixedVisible = false;
};
