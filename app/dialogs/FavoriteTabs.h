#pragma once
// The tabs of the favourites dialog: one per favourite category name, in the user's
// case-insensitive word order, each carrying the category id of the first favourite that
// named it. Favourites without a category name belong to the default category's tab
// ("Activités favorites"); with no tab at all every favourite without a name is shown.
// Plain logic on the favourites list, without a window.

#include <vector>

#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringLean.h"

class CJobLean;
class CJobListLean;
class CQelDevSettings;

class CFavoriteTabs {
 public:
  static constexpr int kCapacity = 100;

  CFavoriteTabs();

  // Builds the tabs again from the favourites, in list order.
  void Build(const CJobListLean& favorites);

  int GetCount() const { return m_names.GetCount(); }
  // The tab's category name and id; empty for an index that is no tab.
  CStringLean GetName(int tab) const;
  CStringLean GetCategoryId(int tab) const;
  // The tab of the default category, or -1 when no favourite names it.
  int GetDefaultTabIndex() const { return m_defaultTab; }

  // The favourite is a row of the tab: its category name is the tab's name, or it has none and
  // the tab is the default one (or there is no tab at all).
  bool Shows(int tab, const CJobLean& favorite) const;
  // The tab's favourites in list order; separator favourites only with withSeparators.
  std::vector<CJobLean*> Rows(const CJobListLean& favorites, int tab, bool withSeparators) const;

  // The tab's current project as a new activity takes it: its "CurrentProjectId" without the
  // kind prefix of a short legacy id; empty when the tab does not offer a current project
  // ("ShowCurrentProject" 0), whatever id is stored.
  CStringLean GetCurrentProjectId(const CQelDevSettings& settings, int tab) const;

  // The category text of a favourite added to a tab with these rows: that of its last row, or,
  // for an empty tab, the default category's id, a space and its name.
  static CStringLean NewFavoriteCategory(const std::vector<CJobLean*>& rows);

 private:
  CStringArrayLean m_names;
  CStringArrayLean m_ids;
  int m_defaultTab = -1;
};
