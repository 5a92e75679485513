#pragma once
// The activity sheet's page "Types": the activity type, the project, the collaboration type and
// the persons of the activities of a list (the sheet hands it the one edited activity). A field
// in which the activities differ shows empty and is left alone on OK unless the user chose a
// value. The "..." buttons open the management dialogs to pick from; what they leave picked
// lands in the page as ids, so an item deleted in a picker never comes back into the activity.
//
// The lists' entries carry the ids of their items (the empty entry an empty id). OK writes the
// chosen ids in their short form (a legacy id without its two-letter prefix), as activities
// store them; a value that does not change leaves the activity unmodified.

#include <QPointer>
#include <QString>

#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringLean.h"
#include "app/QelDevPropBase.h"

class CComboEntryModel;
class CCommandSink;
class CJobListLean;
class CProjectEntryModel;
class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;
class QComboBox;

class CPropJobCategories : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 157;
  static constexpr int kHeaderStatic = 1085;
  static constexpr int kCollaborationCombo = 1084;
  static constexpr int kPersonsButton = 1086;
  static constexpr int kPersonsEdit = 1087;
  static constexpr int kProjectButton = 1083;
  static constexpr int kProjectCombo = 1082;
  static constexpr int kWorkTypeButton = 1081;
  static constexpr int kWorkTypeCombo = 1080;

  CPropJobCategories();  // no list, no settings, no sink
  CPropJobCategories(CCommandSink* sink, CQelDevSettings* settings);

  // Called by the sheet before the page is shown; the list's activities are edited in place.
  void SetJobList(CJobListLean* list) { m_pJobList = list; }

  // The separator of project long names: the "Separator" value of the projects dialog's key,
  // "." when it is missing or empty. The key is not created.
  static CStringLean GetLongNameSeparator();
  // Fill one list and select the entry of the id.
  void FillWorkTypes(const CStringLean& id);
  void FillProjects(const CStringLean& id);
  void FillCollaborationTypes(const CStringLean& id);
  // The names of the persons of the person-id array, each followed by "; "; an id without a
  // person is reported in a box and left out.
  void ShowPersons();

  BOOL OnApply() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  enum Field { kWorkType = 0, kProject = 1, kCollaboration = 2, kPersons = 3, kFieldCount = 4 };

  QComboBox* Combo(int id) const;
  // The id of the combo's chosen entry; none (null) without a chosen entry.
  CStringLean ChosenId(int comboId) const;
  // The item of the combo's chosen entry in the list, or null.
  CQelTypeLean* ChosenItem(int comboId, const CQelTypeListLean* list) const;
  // The row of the combo's entry of the id, or -1.
  int RowOf(int comboId, const CStringLean& id) const;
  void SelectId(int comboId, const CStringLean& id);
  void ReadCommonValues();

  void OnWorkTypeChosen();
  void OnProjectChosen();
  void OnCollaborationChosen();
  void OnPickWorkType();
  void OnPickProject();
  void OnPickPersons();
  // Runs a single-selection picker on a list holding the item of the combo's entry, then fills
  // the combo again with the picked item chosen. A picked hidden item is added to the list as
  // when the activity holds one, so that a cancelled picker leaves the choice as it was.
  template <class Picker>
  void PickOne(int comboId, CQelTypeListLean* (CQelDevSettings::*items)() const,
               void (CPropJobCategories::*fill)(const CStringLean&));

  CJobListLean* m_pJobList = nullptr;
  CQelDevSettings* m_pSettings = nullptr;
  // Set: the activities differ in that field and the user chose nothing, so OK leaves it alone.
  bool m_keep[kFieldCount] = {false, false, false, false};
  CStringArrayLean m_personIds{100, 0};
  CCommandSink* m_pSink = nullptr;
  // The entries of the three lists, each owned by its list (none before the page is shown).
  QPointer<CComboEntryModel> m_workTypeEntries;
  QPointer<CProjectEntryModel> m_projectEntries;
  QPointer<CComboEntryModel> m_collaborationEntries;
};
