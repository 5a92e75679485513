#pragma once
// The texts and sort keys of the bare windows the dialogs are measured beside, made from the
// program's reference data as a plain program would make them: every long name through a hash
// map of the ids (each parent's made once and reused by its children), sorted through one
// collation key per text. A benchmark makes them either at each opening (the side that computes
// them) or once before the openings (the fastest plain form: what a program keeps while the
// reference data do not change); either way the same bare view shows them.

#include <QCollator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BenchStore.h"
#include "PlainModels.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/QelDevSettings.h"
#include "wince/Locale.h"

namespace bench {

inline QString QtText(const CStringLean& text) { return QString::fromUtf16(text.GetBuffer()); }

inline QString DisplayName(const CQelTypeLean& item) {
  CStringLean name;
  item.GetDisplayName(name);
  return QtText(name);
}

// Every item's long name, in list order.
inline std::vector<QString> PlainLongNames(const CQelTypeListLean& list, const QString& separator) {
  std::unordered_map<std::u16string_view, int> byId;
  std::vector<CStringLean> ids(static_cast<std::size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    ids[static_cast<std::size_t>(i)] = list.GetAt(i)->GetId();
    byId.emplace(std::u16string_view(ids[static_cast<std::size_t>(i)].GetBuffer()), i);
  }
  std::vector<int> parents(ids.size(), -1);
  for (int i = 0; i < list.GetCount(); ++i) {
    CStringLean parentId;
    list.GetAt(i)->GetParentId(parentId);
    const auto found = byId.find(std::u16string_view(parentId.GetBuffer()));
    parents[static_cast<std::size_t>(i)] = found != byId.end() ? found->second : -1;
  }
  std::vector<QString> names(ids.size());
  std::vector<bool> made(ids.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The chain up to the first ancestor already made (or the top; a cycle ends the walk).
    std::vector<int> chain;
    for (int at = static_cast<int>(i); at >= 0 && !made[static_cast<std::size_t>(at)] &&
                                       std::find(chain.begin(), chain.end(), at) == chain.end();
         at = parents[static_cast<std::size_t>(at)]) {
      chain.push_back(at);
    }
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
      const std::size_t index = static_cast<std::size_t>(*at);
      const int parent = parents[index];
      const QString own = DisplayName(*list.GetAt(*at));
      names[index] = parent >= 0 && made[static_cast<std::size_t>(parent)]
                         ? names[static_cast<std::size_t>(parent)] + separator + own
                         : own;
      made[index] = true;
    }
  }
  return names;
}

// The entries in the order the collator gives their texts.
inline std::shared_ptr<const PlainEntryModel::Entries> SortedEntries(PlainEntryModel::Entries entries,
                                                                     const QCollator& collator) {
  std::vector<QString> texts;
  texts.reserve(entries.size());
  for (const auto& entry : entries) {
    texts.push_back(entry.first);
  }
  auto sorted = std::make_shared<PlainEntryModel::Entries>();
  sorted->reserve(entries.size());
  for (std::size_t index : CollatedOrder(texts, collator)) {
    sorted->push_back(std::move(entries[index]));
  }
  return sorted;
}

// The activity sheet's "Types" page: its three lists sorted as the default locale collates, the
// activity's project chosen, its persons.
struct TypesPageTexts {
  std::shared_ptr<const PlainEntryModel::Entries> workTypes;
  std::shared_ptr<const PlainEntryModel::Entries> projects;
  std::shared_ptr<const PlainEntryModel::Entries> collaborationTypes;
  int projectRow = -1;
  QString persons;
};

inline TypesPageTexts MakeTypesPageTexts(const CQelDevSettings& settings, const CJobLean& job) {
  const QCollator collator;  // the default locale's
  TypesPageTexts texts;
  PlainEntryModel::Entries entries;
  const CQelTypeListLean& types = *settings.GetWorkTypes();
  for (int i = 0; i < types.GetCount(); ++i) {
    if (types.GetAt(i)->IsFlagSet(CQelTypeLean::kFlagVisible)) {
      entries.emplace_back(DisplayName(*types.GetAt(i)), QtText(types.GetAt(i)->GetId()));
    }
  }
  texts.workTypes = SortedEntries(std::move(entries), collator);
  const CQelTypeListLean& projects = *settings.GetProjects();
  const std::vector<QString> longNames = PlainLongNames(projects, QStringLiteral("."));
  entries = {{QString(), QString()}};
  for (int i = 0; i < projects.GetCount(); ++i) {
    if (projects.GetAt(i)->IsFlagSet(CQelTypeLean::kFlagVisible)) {
      entries.emplace_back(longNames[static_cast<std::size_t>(i)], QtText(projects.GetAt(i)->GetId()));
    }
  }
  texts.projects = SortedEntries(std::move(entries), collator);
  const QString projectId = QtText(NormalizeProjectId(job.GetProjectId()));
  const auto chosen = std::find_if(texts.projects->begin(), texts.projects->end(),
                                   [&](const auto& entry) { return entry.second == projectId; });
  texts.projectRow = chosen != texts.projects->end() ? static_cast<int>(chosen - texts.projects->begin()) : -1;
  entries = {{QString(), QString()}};
  const CQelTypeListLean& collaborationTypes = *settings.GetCollaborationTypes();
  for (int i = 0; i < collaborationTypes.GetCount(); ++i) {
    entries.emplace_back(DisplayName(*collaborationTypes.GetAt(i)), QtText(collaborationTypes.GetAt(i)->GetId()));
  }
  texts.collaborationTypes = SortedEntries(std::move(entries), collator);
  texts.persons = QtText(job.GetPersonsText());
  return texts;
}

// The projects dialog's list view: long name and cost centre, ordered as the dialog first orders
// them (by cost centre, then by long name, in the locale's word order).
inline std::shared_ptr<const PlainTableModel::Rows> MakeProjectListRows(const CQelTypeListLean& projects) {
  const std::vector<QString> longNames = PlainLongNames(projects, QStringLiteral("."));
  const QCollator& collator = qel::WordCollator();
  std::vector<std::size_t> order = CollatedOrder(longNames, collator);
  // One collation key per distinct cost centre.
  std::vector<QString> centres(longNames.size());
  std::unordered_map<QString, std::size_t> centreOf;
  std::vector<QCollatorSortKey> centreKeys;
  std::vector<std::size_t> centreOfRow(longNames.size());
  for (std::size_t i = 0; i < centres.size(); ++i) {
    centres[i] = QtText(projects.GetAt(static_cast<int>(i))->GetSecondText());
    const auto [found, added] = centreOf.try_emplace(centres[i], centreKeys.size());
    if (added) {
      centreKeys.push_back(collator.sortKey(centres[i]));
    }
    centreOfRow[i] = found->second;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return centreKeys[centreOfRow[a]].compare(centreKeys[centreOfRow[b]]) < 0;
  });
  auto rows = std::make_shared<PlainTableModel::Rows>();
  rows->reserve(order.size());
  for (std::size_t index : order) {
    rows->push_back({longNames[index], centres[index]});
  }
  return rows;
}

// The projects dialog's tree view: every project under its parent, siblings in the locale's
// word order, under one top node.
inline std::shared_ptr<const PlainTree> MakeProjectTree(const CQelTypeListLean& projects) {
  std::unordered_map<std::u16string_view, int> byId;
  std::vector<CStringLean> ids(static_cast<std::size_t>(projects.GetCount()));
  std::vector<QString> names(ids.size());
  for (int i = 0; i < projects.GetCount(); ++i) {
    ids[static_cast<std::size_t>(i)] = projects.GetAt(i)->GetId();
    byId.emplace(std::u16string_view(ids[static_cast<std::size_t>(i)].GetBuffer()), i);
    names[static_cast<std::size_t>(i)] = DisplayName(*projects.GetAt(i));
  }
  // Each name's place in the word order: siblings are sorted by it.
  std::vector<std::size_t> rank(names.size());
  const std::vector<std::size_t> order = CollatedOrder(names, qel::WordCollator());
  for (std::size_t at = 0; at < order.size(); ++at) {
    rank[order[at]] = at;
  }
  std::vector<std::vector<int>> children(ids.size() + 1);  // the last one: the top node's
  for (int i = 0; i < projects.GetCount(); ++i) {
    CStringLean parentId;
    projects.GetAt(i)->GetParentId(parentId);
    const auto found = byId.find(std::u16string_view(parentId.GetBuffer()));
    children[found != byId.end() ? static_cast<std::size_t>(found->second) : ids.size()].push_back(i);
  }
  auto tree = std::make_shared<PlainTree>();
  std::vector<std::pair<int, std::size_t>> pending{{tree->Add(QStringLiteral("Projets"), PlainTree::kNone), ids.size()}};
  while (!pending.empty()) {
    const auto [node, index] = pending.back();
    pending.pop_back();
    std::vector<int>& below = children[index];
    std::sort(below.begin(), below.end(),
              [&](int a, int b) { return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)]; });
    for (int child : below) {
      pending.emplace_back(tree->Add(names[static_cast<std::size_t>(child)], node), static_cast<std::size_t>(child));
    }
  }
  return tree;
}

// The hourly-rate dialog: each rate with its rate and unit, its exceptions below it.
inline std::shared_ptr<const PlainTree> MakeRateTree(const CQelTypeListLean& rates) {
  auto tree = std::make_shared<PlainTree>();
  for (int i = 0; i < rates.GetCount(); ++i) {
    auto* rate = dynamic_cast<CHourlyRateLean*>(rates.GetAt(i));
    if (rate == nullptr) {
      continue;
    }
    const QString unit = QtText(rate->GetUnit());
    const int node = tree->Add(DisplayName(*rate) + QStringLiteral(" (") + QString::number(rate->GetRate(), 'f', 2) +
                                   QStringLiteral(" ") + unit + QStringLiteral(")"),
                               PlainTree::kNone);
    const CQelTypeListLean& exceptions = *rate->GetExceptions();
    for (int e = 0; e < exceptions.GetCount(); ++e) {
      const auto* exception = dynamic_cast<const CHourlyRateExceptionLean*>(exceptions.GetAt(e));
      tree->Add(QStringLiteral("Du lundi au dimanche (") + QString::number(exception ? exception->GetRate() : 0, 'f', 2) +
                    QStringLiteral(" ") + unit + QStringLiteral(")"),
                node);
    }
  }
  return tree;
}

// The favourites dialog: its tab names (case-insensitive order) and the first tab's titles in
// their order; with the projects given, the current-project list ("<Défaut>", then every visible
// project's long name in list order).
struct FavouriteTexts {
  QStringList tabs;
  QStringList firstTabTitles;
  std::shared_ptr<const PlainEntryModel::Entries> projects;  // null without the project row
};

inline FavouriteTexts MakeFavouriteTexts(const CJobListLean& favourites, const CQelTypeListLean* projects) {
  std::vector<const CJobLean*> ordered;
  for (int i = 0; i < favourites.GetCount(); ++i) {
    ordered.push_back(favourites.GetAt(i));
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CJobLean* a, const CJobLean* b) { return Ticks(a->GetStart()) < Ticks(b->GetStart()); });
  FavouriteTexts texts;
  for (const CJobLean* favourite : ordered) {
    const QString name = QtText(favourite->GetCategoryName());
    if (!name.isEmpty() && !texts.tabs.contains(name)) {
      texts.tabs.append(name);
    }
  }
  std::sort(texts.tabs.begin(), texts.tabs.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const CJobLean* favourite : ordered) {
    if (!texts.tabs.empty() && QtText(favourite->GetCategoryName()) == texts.tabs.front()) {
      texts.firstTabTitles.append(QtText(favourite->GetTitle()));
    }
  }
  if (projects != nullptr) {
    const std::vector<QString> longNames = PlainLongNames(*projects, QStringLiteral("."));
    auto entries = std::make_shared<PlainEntryModel::Entries>();
    entries->emplace_back(QStringLiteral("<Défaut>"), QString());
    for (int i = 0; i < projects->GetCount(); ++i) {
      if (projects->GetAt(i)->IsFlagSet(CQelTypeLean::kFlagVisible)) {
        entries->emplace_back(longNames[static_cast<std::size_t>(i)], QtText(projects->GetAt(i)->GetId()));
      }
    }
    texts.projects = std::move(entries);
  }
  return texts;
}

}  // namespace bench
