#pragma once
// The activity sheet's page "Heures": the start and the end as typed times, each with a spin
// button that steps the hour, minute or second under the caret, and "Nouveau jour" for an end
// after midnight. The page carries the texts and the box; CJobTimeEntry decides. OK reads the
// times into the activity; a refused time shows a box with "Réessayer" (the page stays) and
// "Annuler" (the sheet closes with the times as they were).

#include <memory>

#include "QelCommon/StringLean.h"
#include "app/QelDevPropBase.h"
#include "app/dialogs/JobTimeEntry.h"
#include "framework/CommonControls.h"

class CJobLean;
class CJobListLean;
class CQelDevSettings;

class CPropJobTimes : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 137;
  static constexpr int kHeaderStatic = 1008;
  static constexpr int kStartEdit = 1006;
  static constexpr int kEndEdit = 1007;
  static constexpr int kNewDayCheck = 1057;
  static constexpr int kStartSpin = 1056;
  static constexpr int kEndSpin = 1055;

  CPropJobTimes();  // no activity: the page shows and writes nothing
  // The activity is edited in place; the day list may be null.
  CPropJobTimes(CJobLean* job, CJobListLean* dayList, int index, CQelDevSettings* settings);
  ~CPropJobTimes() override;

  // Reads the typed times into the activity: the empty text when accepted, else the text of the
  // error (the activity is then left as it was).
  CStringLean ParseTimes();
  // Enables "Nouveau jour" when it may be changed.
  void UpdateNewDayCheck();
  // 0 hour, 1 minute, 2 second.
  static int GetCaretField(const CStringLean& text, int caret);

  BOOL OnApply() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  LRESULT OnNotify(const NMHDR& header);
  void OnSpin(int editId, int delta);
  void OnNewDayClicked();
  CStringLean EditText(int editId) const;
  CJobTimeEntry::Fields CurrentFields() const;

  CJobLean* m_pJob = nullptr;
  CQelDevSettings* m_pSettings = nullptr;
  CJobListLean* m_pDayList = nullptr;
  int m_nIndex = -1;
  std::unique_ptr<CJobTimeEntry> m_entry;  // made when the page is first shown
  bool m_bStartEdited = false;
  bool m_bEndEdited = false;
  bool m_bNextDayLocked = false;
};
