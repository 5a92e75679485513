/*
 * Shows how many records the favourites, activities and reference-data databases hold on a
 * diagnostics page, and empties one on request. The constructor wires each store's empty button to
 * OnEmpty through kControls, indexed by the Store enum's value. OnInitDialog and OnEmpty both
 * refresh a store's label through ShowCount, which asks the database for its count again.
 */
#include "app/dialogs/PropDiagDatabase.h"

#include <array>
#include <string>

#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "framework/core/MessageBox.h"
#include "ui_PropDiagDatabase.h"

namespace {

constexpr UINT kTabCaption = 65018;
constexpr UINT kHeaderTitle = 65020;
constexpr UINT kQuestionCaption = 65014;
constexpr int kHeaderStatic = 1016;

// A store's count label, its empty button and its question string; kControls lists them in the
// order of the Store enum, so the enum value is the array index.
struct StoreControls {
  int countStatic;
  int emptyButton;
  UINT question;
};
// Favourites, activities, reference data.
constexpr std::array<StoreControls, 3> kControls{{{1012, 1013, 65026}, {1014, 1015, 65025}, {1017, 1018, 65130}}};

}  // namespace

CPropDiagDatabase::CPropDiagDatabase() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropDiagDatabase>(IDD);
}

// Delegates to the default constructor for the template and caption. The types database comes from
// the settings, so null settings leave the reference-data store without a database and its count
// at -1.
CPropDiagDatabase::CPropDiagDatabase(CQelDevSettings* settings, CJobDatabase* activities, CJobDatabase* favourites)
    : CPropDiagDatabase() {
  m_pSettings = settings;
  m_pActivities = activities;
  m_pFavourites = favourites;
  m_pTypes = settings != nullptr ? settings->GetTypeDatabase() : nullptr;
  m_strHeaderTitle.LoadString(kHeaderTitle);
  for (Store store : {Store::kFavourites, Store::kActivities, Store::kTypes}) {
    // The handler captures this and the store by value, so each button empties only its own store.
    OnCommand(static_cast<UINT>(kControls[static_cast<std::size_t>(store)].emptyButton),
              CommandHandler([this, store] { OnEmpty(store); }));
  }
}

BOOL CPropDiagDatabase::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  for (Store store : {Store::kActivities, Store::kFavourites, Store::kTypes}) {
    ShowCount(store);
  }
  return TRUE;
}

void CPropDiagDatabase::OnEmpty(Store store) {
  const StoreControls& controls = kControls[static_cast<std::size_t>(store)];
  CString question;
  question.LoadString(controls.question);
  CString caption;
  caption.LoadString(kQuestionCaption);
  // No undo brings the records back: Enter keeps them.
  if (MessageBoxW(GetSafeHwnd(), question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  switch (store) {
    case Store::kFavourites:
    case Store::kActivities:
      // A null database is skipped, but the count is still refreshed and then shows -1.
      if (CJobDatabase* database = store == Store::kFavourites ? m_pFavourites : m_pActivities) {
        database->DeleteAllRecords(true);
      }
      break;
    case Store::kTypes:
      if (m_pTypes != nullptr) {
        m_pTypes->DeleteAllRecords(true);
      }
      break;
  }
  ShowCount(store);
}

// Without a list the reads only count; -1 for a database that is not open (or is missing).
int CPropDiagDatabase::CountRecords(Store store) const {
  switch (store) {
    case Store::kFavourites:
      return m_pFavourites != nullptr ? m_pFavourites->Read(nullptr, true) : -1;
    case Store::kActivities:
      return m_pActivities != nullptr ? m_pActivities->Read(nullptr, true) : -1;
    case Store::kTypes:
      return m_pTypes != nullptr ? m_pTypes->Read(nullptr, true) : -1;
  }
  return -1;
}

void CPropDiagDatabase::ShowCount(Store store) {
  // The count is shown as decimal text, so a missing database appears as "-1".
  const CString text(std::to_string(CountRecords(store)).c_str());
  SetDlgItemText(kControls[static_cast<std::size_t>(store)].countStatic, text);
}
