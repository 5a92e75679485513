#pragma once
// The diagnostics page "Base de données": how many records the favourites, activities and
// reference-data databases hold, and a button for each that empties it after a question. The
// records are deleted directly, past the undo history; no list in memory is told.

#include "app/QelDevPropBase.h"

class CJobDatabase;
class CQelDevSettings;
class CQelTypeDatabase;

class CPropDiagDatabase : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 138;

  CPropDiagDatabase();  // template and tab caption only
  CPropDiagDatabase(CQelDevSettings* settings, CJobDatabase* activities, CJobDatabase* favourites);

 protected:
  BOOL OnInitDialog() override;

 private:
  enum class Store { kFavourites, kActivities, kTypes };

  void OnEmpty(Store store);
  int CountRecords(Store store) const;
  void ShowCount(Store store);

  CQelDevSettings* m_pSettings = nullptr;
  CJobDatabase* m_pActivities = nullptr;
  CJobDatabase* m_pFavourites = nullptr;
  CQelTypeDatabase* m_pTypes = nullptr;
};
