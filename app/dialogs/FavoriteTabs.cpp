/*
 * Builds the favourite tabs from the favourites' category names and picks the favourites each tab
 * shows. Build gives each distinct non-empty name one tab, in case-insensitive order, with that
 * name's category id, and remembers the default category's tab. Shows and Rows then match
 * favourites to a tab by name and send unnamed ones to the default tab. The tabs reflect the list
 * as of the last Build.
 */
#include "app/dialogs/FavoriteTabs.h"

#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/QelTypeIds.h"
#include "app/QelDevSettings.h"
#include "wince/Locale.h"

namespace {

constexpr UINT kDefaultCategoryName = 65133;  // "Activités favorites"

}  // namespace

CFavoriteTabs::CFavoriteTabs() : m_names(kCapacity), m_ids(kCapacity) {}

void CFavoriteTabs::Build(const CJobListLean& favorites) {
  m_defaultTab = -1;
  m_names.RemoveAll();
  m_ids.RemoveAll();
  for (int index = 0; index < favorites.GetCount(); ++index) {
    const CJobLean* favorite = favorites.GetAt(index);
    const CStringLean name = favorite->GetCategoryName();
    // The first favourite carrying a name supplies its tab's category id; later favourites with
    // the same exact name add no tab.
    if (name.IsEmpty() || name.IsNull() || m_names.IndexOf(name) >= 0) {
      continue;
    }
    int position = 0;
    // Names are inserted in sorted order, before the first name that is not less than the new one.
    while (position < m_names.GetCount() &&
           lstrcmpiW(m_names.GetAt(position).GetBuffer(), name.GetBuffer()) < 0) {
      ++position;
    }
    m_names.InsertAt(position, name);
    m_ids.InsertAt(position, favorite->GetCategoryId());
    // An insertion at or before the default tab shifts it right; with the default at 0, inserting
    // "Achats" at 0 moves it to 1.
    if (m_defaultTab >= position) {
      ++m_defaultTab;
    }
    if (favorite->GetCategoryId() == kDefaultFavoriteCategoryId) {
      m_defaultTab = position;
    }
  }
}

CStringLean CFavoriteTabs::GetName(int tab) const {
  return tab >= 0 && tab < m_names.GetCount() ? m_names.GetAt(tab) : CStringLean(u"");
}

CStringLean CFavoriteTabs::GetCategoryId(int tab) const {
  return tab >= 0 && tab < m_ids.GetCount() ? m_ids.GetAt(tab) : CStringLean(u"");
}

bool CFavoriteTabs::Shows(int tab, const CJobLean& favorite) const {
  const CStringLean name = favorite.GetCategoryName();
  const bool unnamed = name.IsEmpty() || name.IsNull();
  if (unnamed) {
    // With no tabs, every tab shows unnamed favourites. If no name carries the default id,
    // m_defaultTab stays -1 and unnamed favourites appear on no valid tab.
    return GetCount() == 0 || tab == m_defaultTab;
  }
  // An out-of-range tab yields an empty name, which no named favourite matches.
  return name == GetName(tab);
}

std::vector<CJobLean*> CFavoriteTabs::Rows(const CJobListLean& favorites, int tab,
                                           bool withSeparators) const {
  std::vector<CJobLean*> rows;
  for (int index = 0; index < favorites.GetCount(); ++index) {
    CJobLean* favorite = favorites.GetAt(index);
    if (Shows(tab, *favorite) && (withSeparators || !IsSeparatorJob(*favorite))) {
      rows.push_back(favorite);
    }
  }
  return rows;
}

CStringLean CFavoriteTabs::GetCurrentProjectId(const CQelDevSettings& settings, int tab) const {
  const CStringLean categoryId = GetCategoryId(tab);
  if (!settings.GetShowCurrentProject(categoryId)) {
    return CStringLean(u"");
  }
  CStringLean projectId;
  settings.GetCurrentProjectId(projectId, categoryId);
  // A null setting becomes empty; any other id loses its kind prefix.
  return projectId.IsNull() ? CStringLean(u"") : StripTypeIdPrefix(projectId);
}

CStringLean CFavoriteTabs::NewFavoriteCategory(const std::vector<CJobLean*>& rows) {
  if (!rows.empty()) {
    // A favourite added to a tab takes the category of the tab's last row, so it lands on that
    // same tab.
    return rows.back()->GetCategory();
  }
  // On an empty tab, the default category's id and its name, joined by a space, are used instead.
  CStringLean category(kDefaultFavoriteCategoryId);
  category.Append(CStringLean(u" "));
  category.Append(CStringLean(nullptr, kDefaultCategoryName));
  return category;
}
