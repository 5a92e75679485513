// The placement rules of the project tree, without widgets: the fill's passes and orphans,
// the changes one item at a time, and what a view hears of them (a shadow tree built from the
// notifications alone must always equal the tree). Also the ancestry index the dialog asks
// instead of the items' own walks, and the order of deletions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/referencedata/DeletionOrder.h"
#include "app/referencedata/QelTypeAncestry.h"
#include "app/referencedata/QelTypeNodeListener.h"
#include "app/referencedata/QelTypeNodeTree.h"
#include "wince/Locale.h"

namespace {

std::string Narrow(const CStringLean& text) {
  return QString::fromUtf16(text.GetBuffer(), text.GetLength()).toStdString();
}

// "Name(child, child)"; a '+' after the name of an expanded node that has children.
std::string Describe(const CQelTypeNode& node) {
  std::string text = Narrow(node.text);
  if (node.children.empty()) {
    return text;
  }
  text += node.expanded ? "+(" : "(";
  for (std::size_t index = 0; index < node.children.size(); ++index) {
    text += (index > 0 ? ", " : "") + Describe(*node.children[index]);
  }
  return text + ")";
}

std::string Describe(CQelTypeNodeTree& tree) {
  std::string text;
  for (const auto& top : tree.Top().children) {
    text += (text.empty() ? "" : " ") + Describe(*top);
  }
  return text;
}

// A view built from the notifications alone, as the dialog's tree control is.
class ShadowTree : public CQelTypeNodeListener {
 public:
  struct Node {
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
  };

  explicit ShadowTree(CQelTypeNodeTree& tree) : m_tree(tree) { Rebuild(); }

  // After a fill, as the dialog rebuilds its control.
  void Rebuild() {
    m_top.children.clear();
    m_nodes.clear();
    m_nodes[&m_tree.Top()] = &m_top;
    for (const auto& child : m_tree.Top().children) {
      Add(*child, m_top, m_top.children.size());
    }
  }
  void OnNodeAdded(CQelTypeNode& node) override {
    Node& parent = *m_nodes.at(node.parent);
    Add(node, parent, static_cast<std::size_t>(node.IndexInParent()));
  }
  void OnNodeRemoving(CQelTypeNode& node) override {
    Node& parent = *m_nodes.at(node.parent);
    Node* shadow = m_nodes.at(&node);
    Forget(node);
    for (auto it = parent.children.begin(); it != parent.children.end(); ++it) {
      if (it->get() == shadow) {
        parent.children.erase(it);
        break;
      }
    }
  }
  void OnNodeChanged(CQelTypeNode& node) override { m_nodes.at(&node)->text = Narrow(node.text); }

  std::string Describe() const {
    std::string text;
    for (const auto& top : m_top.children) {
      text += (text.empty() ? "" : " ") + Describe(*top);
    }
    return text;
  }

 private:
  static std::string Describe(const Node& node) {
    std::string text = node.text;
    if (!node.children.empty()) {
      text += "(";
      for (std::size_t index = 0; index < node.children.size(); ++index) {
        text += (index > 0 ? ", " : "") + Describe(*node.children[index]);
      }
      text += ")";
    }
    return text;
  }
  void Add(const CQelTypeNode& node, Node& parent, std::size_t at) {
    auto shadow = std::make_unique<Node>();
    shadow->text = Narrow(node.text);
    Node* made = parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(at), std::move(shadow))->get();
    m_nodes[&node] = made;
    for (const auto& child : node.children) {
      Add(*child, *made, made->children.size());
    }
  }
  void Forget(const CQelTypeNode& node) {
    m_nodes.erase(&node);
    for (const auto& child : node.children) {
      Forget(*child);
    }
  }

  CQelTypeNodeTree& m_tree;
  Node m_top;
  std::map<const CQelTypeNode*, Node*> m_nodes;
};

// The describing text of a tree without the expansion marks.
std::string Plain(std::string text) {
  std::string plain;
  for (char c : text) {
    if (c != '+') {
      plain += c;
    }
  }
  return plain;
}

class ProjectTreeTest : public ::testing::Test {
 protected:
  CProjectLean* Add(const char16_t* id, const char16_t* name, const char16_t* parent = u"", bool visible = true) {
    auto* project = new CProjectLean(false);
    project->SetId(CStringLean(id));
    project->SetName(CStringLean(name));
    project->SetParentId(CStringLean(parent));
    project->SetVisible(visible);
    projects.AddType(project);
    return project;
  }
  CQelTypeLean* Item(const char16_t* id) { return projects.FindById(CStringLean(id)); }
  // The projects replaced by Alpha > Beta > Gamma, and Delta.
  void AddChain() {
    projects.RemoveAll(true);
    Add(u"A", u"Alpha");
    Add(u"B", u"Beta", u"A");
    Add(u"C", u"Gamma", u"B");
    Add(u"D", u"Delta");
  }

  // Every project of the list kept, those of preselected ids pre-selected.
  CQelTypeNodeTree::FillResult Fill(bool autoExpand = false, const std::vector<std::u16string>& preselected = {}) {
    const CQelTypeAncestry ancestry(projects, CStringLean(u"."));
    std::vector<CQelTypeNodeTree::FillEntry> entries;
    for (int index = 0; index < projects.GetCount(); ++index) {
      CQelTypeLean* item = projects.GetAt(index);
      bool chosen = false;
      for (const std::u16string& id : preselected) {
        chosen = chosen || item->GetId() == CStringLean(id.c_str());
      }
      entries.push_back(ancestry.FillEntryAt(ancestry.PlaceOf(*item, index), chosen));
    }
    auto result = tree.Fill(entries, autoExpand);
    shadow.Rebuild();
    return result;
  }
  // The tree, checked against what a view built from the notifications shows.
  std::string Shown() {
    const std::string text = Describe(tree);
    EXPECT_EQ(shadow.Describe(), Plain(text));
    return text;
  }

  CQelTypeListLean projects{true, 100};
  CQelTypeNodeTree tree{CStringLean(u"Projets"), CStringLean(u"Projets orphelins")};
  ShadowTree shadow{tree};
  struct Listening {
    explicit Listening(CQelTypeNodeTree& t, ShadowTree& s) { t.SetListener(&s); }
  } listening{tree, shadow};
};

// Every two projects' long-name places compare as their long names do as words of the locale.
template <class List>
void ExpectRanksInWordOrder(List& projects, const CQelTypeAncestry& ancestry) {
  const auto sign = [](int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
  for (int first = 0; first < projects.GetCount(); ++first) {
    for (int second = 0; second < projects.GetCount(); ++second) {
      const CQelTypeLean& a = *projects.GetAt(first);
      const CQelTypeLean& b = *projects.GetAt(second);
      SCOPED_TRACE(Narrow(ancestry.LongName(a)) + " / " + Narrow(ancestry.LongName(b)));
      EXPECT_EQ(sign(ancestry.LongNameRank(a) - ancestry.LongNameRank(b)),
                sign(lstrcmpiW(ancestry.LongName(a).GetBuffer(), ancestry.LongName(b).GetBuffer())));
    }
  }
}

struct OrderCase {
  const char* what;
  std::vector<const char16_t*> order;  // ids, in model-list order
  int passes;
};

TEST_F(ProjectTreeTest, AChildListedBeforeOrAfterItsParentIsPlacedInOneOrTwoPasses) {
  const std::vector<OrderCase> cases = {
      {"grandchild before child", {u"T", u"S", u"P"}, 1},
      {"grandchild after child", {u"S", u"T", u"P"}, 2},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    projects.RemoveAll(true);
    for (const char16_t* id : c.order) {
      const std::u16string which(id);
      if (which == u"P") {
        Add(u"P", u"Haut");
      } else if (which == u"S") {
        Add(u"S", u"Sous", u"P");
      } else {
        Add(u"T", u"Tâche", u"S");
      }
    }
    const auto result = Fill();
    EXPECT_EQ(result.passes, c.passes);
    EXPECT_EQ(Shown(), "Projets+(Haut(Sous(Tâche)))");
    EXPECT_EQ(result.shown, tree.Root());
  }
}

TEST_F(ProjectTreeTest, SiblingsStandInAlphabeticalOrderIgnoringCase) {
  Add(u"1", u"delta");
  Add(u"2", u"Alpha");
  Add(u"3", u"charlie", u"1");
  Add(u"4", u"Bravo", u"1");
  Fill(true);
  EXPECT_EQ(Shown(), "Projets+(Alpha, delta+(Bravo, charlie))");
}

TEST_F(ProjectTreeTest, AChainOf101InTheWorstOrderEndsUnderTheOrphans) {
  Add(u"P0", u"Racine");
  for (int level = 1; level <= 101; ++level) {
    const std::u16string id = u"P" + QString::number(level).toStdU16String();
    const std::u16string parent = u"P" + QString::number(level - 1).toStdU16String();
    Add(id.c_str(), (u"N" + QString::number(level).toStdU16String()).c_str(), parent.c_str());
  }
  const auto result = Fill();
  EXPECT_EQ(result.passes, CQelTypeNodeTree::kPlacementPasses);
  ASSERT_NE(tree.OrphansNode(), nullptr);
  ASSERT_EQ(tree.OrphansNode()->children.size(), 1u);
  EXPECT_EQ(Narrow(tree.OrphansNode()->children[0]->text), "N101");
  EXPECT_TRUE(tree.OrphansNode()->expanded);
  // The first hundred hang under one another.
  CQelTypeNode* deepest = tree.Find(CStringLean(u"P100"));
  ASSERT_NE(deepest, nullptr);
  int depth = 0;
  for (CQelTypeNode* node = deepest; node != tree.Root(); node = node->parent) {
    ++depth;
  }
  EXPECT_EQ(depth, 101);
  EXPECT_EQ(tree.CountItemNodes(), 102);
}

TEST_F(ProjectTreeTest, AMissingOrSelfParentOrACycleGoesFlatUnderTheOrphans) {
  Add(u"A", u"Absent", u"X");
  Add(u"S", u"Soi", u"S");
  Add(u"C1", u"Cycle un", u"C2");
  Add(u"C2", u"Cycle deux", u"C1");
  Add(u"K", u"Enfant d'orphelin", u"A");
  Add(u"R", u"Racine");
  const auto result = Fill();
  EXPECT_EQ(Shown(), "Projets+(Racine) Projets orphelins+(Absent, Soi, Cycle un, Cycle deux, Enfant d'orphelin)");
  EXPECT_EQ(result.passes, CQelTypeNodeTree::kPlacementPasses);
}

TEST_F(ProjectTreeTest, AutoExpandOpensEveryParentElseOnlyThePathToAPreselectedItem) {
  Add(u"A", u"A");
  Add(u"B", u"B");
  Add(u"A1", u"A1", u"A");
  Add(u"B1", u"B1", u"B");
  Add(u"B11", u"B11", u"B1");
  Fill(true);
  EXPECT_EQ(Shown(), "Projets+(A+(A1), B+(B1+(B11)))");
  const auto result = Fill(false, {u"B11"});
  EXPECT_EQ(Shown(), "Projets+(A(A1), B+(B1+(B11)))");
  EXPECT_EQ(result.selected, tree.Find(CStringLean(u"B11")));
  EXPECT_EQ(result.shown, result.selected);
}

TEST_F(ProjectTreeTest, ANewItemGoesFirstUnderItsParentAndTheNextFillSortsIt) {
  Add(u"A", u"A");
  Add(u"A1", u"A1", u"A");
  Fill(true);
  CQelTypeNode* node = tree.OnItemInserted(Add(u"A2", u"A2", u"A"));
  EXPECT_EQ(node, tree.Find(CStringLean(u"A2")));
  EXPECT_EQ(Shown(), "Projets+(A+(A2, A1))");
  tree.OnItemInserted(Add(u"Z", u"Z"));
  tree.OnItemInserted(Add(u"M", u"Manquant", u"nulle part"));
  EXPECT_EQ(Shown(), "Projets+(Z, A+(A2, A1)) Projets orphelins(Manquant)");
  Fill(true);
  EXPECT_EQ(Shown(), "Projets+(A+(A1, A2), Z) Projets orphelins+(Manquant)");
}

TEST_F(ProjectTreeTest, ALateParentTakesItsOrphansBackAndTheOrphansNodeGoesWhenEmpty) {
  Add(u"K1", u"Enfant un", u"P");
  Add(u"K2", u"Enfant deux", u"P");
  Add(u"G", u"Petit-enfant", u"K1");
  Fill();
  EXPECT_EQ(Shown(), "Projets Projets orphelins+(Enfant un, Enfant deux, Petit-enfant)");
  tree.OnItemInserted(Add(u"P", u"Parent"));
  // The orphans are visited in order: the grandchild finds its parent, moved just before it.
  EXPECT_EQ(Shown(), "Projets+(Parent(Enfant un(Petit-enfant), Enfant deux))");
  EXPECT_EQ(tree.OrphansNode(), nullptr);
}

TEST_F(ProjectTreeTest, ReparentingUnderOwnDescendantSendsTheSubtreeToTheOrphans) {
  Add(u"A", u"A");
  Add(u"B", u"B", u"A");
  Add(u"C", u"C", u"B");
  Add(u"D", u"D");
  Fill(true);
  Item(u"A")->SetParentId(CStringLean(u"C"));
  tree.OnItemChanged(Item(u"A"));
  EXPECT_EQ(Shown(), "Projets+(D) Projets orphelins(A+(B+(C)))");
  // Moving back to the top takes the subtree along, expansion kept; the orphans node goes.
  Item(u"A")->SetParentId(CStringLean(u""));
  tree.OnItemChanged(Item(u"A"));
  EXPECT_EQ(Shown(), "Projets+(D, A+(B+(C)))");
  EXPECT_EQ(tree.OrphansNode(), nullptr);
  // Its own parent: the orphans too.
  Item(u"D")->SetParentId(CStringLean(u"D"));
  tree.OnItemChanged(Item(u"D"));
  EXPECT_EQ(Shown(), "Projets+(A+(B+(C))) Projets orphelins(D)");
}

TEST_F(ProjectTreeTest, AChangeInPlaceKeepsThePositionAndAMoveGoesLast) {
  Add(u"A", u"A");
  Add(u"B", u"B");
  Add(u"C", u"C");
  Add(u"B1", u"B1", u"B");
  Fill(true);
  Item(u"A")->SetName(CStringLean(u"Zèbre"));
  tree.OnItemChanged(Item(u"A"));
  EXPECT_EQ(Shown(), "Projets+(Zèbre, B+(B1), C)");
  Item(u"C")->SetParentId(CStringLean(u"B"));
  tree.OnItemChanged(Item(u"C"));
  EXPECT_EQ(Shown(), "Projets+(Zèbre, B+(B1, C))");
  // An item without a node (not shown) changes nothing.
  CProjectLean* unseen = Add(u"U", u"Invisible");
  tree.OnItemChanged(unseen);
  EXPECT_EQ(Shown(), "Projets+(Zèbre, B+(B1, C))");
}

TEST_F(ProjectTreeTest, ARemovedItemsChildrenKeepTheirNodesUnderTheOrphansUntilItComesBack) {
  Add(u"P", u"Parent");
  Add(u"K", u"Enfant", u"P");
  Add(u"G", u"Petit", u"K");
  Add(u"O", u"Autre");
  Fill(true);
  tree.OnItemRemoved(Item(u"P"));
  EXPECT_EQ(Shown(), "Projets+(Autre) Projets orphelins(Enfant+(Petit))");
  tree.OnItemInserted(Item(u"P"));
  EXPECT_EQ(Shown(), "Projets+(Parent(Enfant+(Petit)), Autre)");
  // A removed leaf under the orphans leaves no empty orphans node behind.
  tree.OnItemInserted(Add(u"L", u"Seul", u"X"));
  tree.OnItemRemoved(Item(u"L"));
  EXPECT_EQ(tree.OrphansNode(), nullptr);
  EXPECT_EQ(Shown(), "Projets+(Parent(Enfant+(Petit)), Autre)");
}

TEST_F(ProjectTreeTest, TwoProjectsOfOneIdEachKeepTheirOwnNode) {
  // Another program may store two projects under one id: changing or removing one leaves the
  // other's node alone, and no node keeps a removed project.
  CProjectLean* first = Add(u"P", u"Premier");
  CProjectLean* second = Add(u"P", u"Second");
  Fill(true);
  second->SetName(CStringLean(u"Deuxième"));
  tree.OnItemChanged(second);
  EXPECT_EQ(Shown(), "Projets+(Premier, Deuxième)");
  tree.OnItemRemoved(second);
  projects.RemoveAt(projects.IndexOf(second), true);
  delete second;
  EXPECT_EQ(Shown(), "Projets+(Premier)");
  ASSERT_NE(tree.FindItemNode(first), nullptr);
  tree.OnItemInserted(Add(u"K", u"Enfant", u"P"));
  EXPECT_EQ(Shown(), "Projets+(Premier(Enfant))");
}

TEST_F(ProjectTreeTest, SearchesSubtreesAndClear) {
  Add(u"A", u"A");
  Add(u"B", u"B", u"A");
  Add(u"C", u"C", u"B");
  Add(u"O", u"O", u"X");
  Fill();
  CQelTypeNode* a = tree.Find(CStringLean(u"A"));
  CQelTypeNode* c = tree.Find(CStringLean(u"C"));
  EXPECT_TRUE(CQelTypeNodeTree::IsBelow(a, c));
  EXPECT_FALSE(CQelTypeNodeTree::IsBelow(c, a));
  EXPECT_EQ(CQelTypeNodeTree::FindBelow(tree.Root(), CStringLean(u"O")), nullptr);
  EXPECT_NE(tree.Find(CStringLean(u"O")), nullptr);
  std::vector<CQelTypeNode*> below;
  CQelTypeNodeTree::CollectSubtree(a, below);
  ASSERT_EQ(below.size(), 2u);
  EXPECT_EQ(Narrow(below[0]->text), "B");
  tree.Clear();
  shadow.Rebuild();
  EXPECT_EQ(tree.Root(), nullptr);
  EXPECT_EQ(tree.CountItemNodes(), 0);
  // An item added after a clear brings the root back.
  tree.OnItemInserted(Item(u"A"));
  EXPECT_EQ(Shown(), "Projets(A)");
}

// --- The ancestry index ---

TEST_F(ProjectTreeTest, TheAncestryIndexAnswersAsTheItemsOwnWalks) {
  Add(u"A", u"Alpha");
  Add(u"B", u"Beta", u"A", false);
  Add(u"C", u"Gamma", u"B");
  Add(u"M", u"Manque", u"X");
  Add(u"S", u"Soi", u"S");
  Add(u"C1", u"Un", u"C2");
  Add(u"C2", u"Deux", u"C1", false);
  const CStringLean separator(u" / ");
  const CQelTypeAncestry ancestry(projects, separator);
  for (int index = 0; index < projects.GetCount(); ++index) {
    const CQelTypeLean* item = projects.GetAt(index);
    SCOPED_TRACE(Narrow(item->GetId()));
    CStringLean longName;
    item->GetLongName(longName, separator, &projects);
    EXPECT_EQ(Narrow(ancestry.LongName(*item)), Narrow(longName));
    EXPECT_EQ(ancestry.IsVisible(*item), item->IsVisible(&projects));
    EXPECT_EQ(ancestry.Parent(*item), item->GetParent(&projects));
  }
  EXPECT_EQ(Narrow(ancestry.LongName(*Item(u"C"))), "Alpha / Beta / Gamma");
}

// One index serves one caller after another while nothing changes; after any change of the
// projects or of the separator the next caller gets one that answers for the list as it stands.
TEST_F(ProjectTreeTest, TheSharedIndexServesUntilTheProjectsOrTheSeparatorChange) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char16_t* separator;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, u"."},
      {"a parent renamed", [this] { Item(u"A")->SetName(CStringLean(u"Zoé")); }, u"."},
      {"a project moved", [this] { Item(u"C")->SetParentId(CStringLean(u"D")); }, u"."},
      {"a parent hidden", [this] { Item(u"B")->SetVisible(false); }, u"."},
      {"a project added", [this] { Add(u"E", u"Aaron", u"D"); }, u"."},
      {"a parent removed", [this] { projects.RemoveAt(projects.IndexOf(Item(u"B")), false); }, u"."},
      {"another separator", [] {}, u" / "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddChain();
    const std::shared_ptr<const CQelTypeAncestry> first = CQelTypeAncestry::Of(projects, CStringLean(u"."));
    EXPECT_EQ(CQelTypeAncestry::Of(projects, CStringLean(u".")), first);
    for (int index = 0; index < projects.GetCount(); ++index) {  // every answer found once
      first->LongName(*projects.GetAt(index));
      first->LongNameRank(*projects.GetAt(index));
      first->IsVisible(*projects.GetAt(index));
    }

    c.change();
    const CStringLean separator(c.separator);
    const std::shared_ptr<const CQelTypeAncestry> next = CQelTypeAncestry::Of(projects, separator);
    EXPECT_EQ(next == first, std::string(c.what) == "nothing changed");
    for (int index = 0; index < projects.GetCount(); ++index) {
      const CQelTypeLean* item = projects.GetAt(index);
      CStringLean longName;
      item->GetLongName(longName, separator, &projects);
      EXPECT_EQ(Narrow(next->LongName(*item)), Narrow(longName));
      EXPECT_EQ(next->IsVisible(*item), item->IsVisible(&projects));
    }
    ExpectRanksInWordOrder(projects, *next);
  }
}

TEST_F(ProjectTreeTest, LongNamePlacesCompareAsTheLongNamesDoAsWordsOfTheLocale) {
  Add(u"E1", u"Étude");
  Add(u"E2", u"étude");
  Add(u"Z", u"Zèbre", u"E1");
  Add(u"A1", u"alpha");
  Add(u"A2", u"Alpha", u"E2");
  Add(u"B", u"beta", u"A1");
  Add(u"C1", u"Un", u"C2");
  Add(u"C2", u"Deux", u"C1");
  Add(u"M", u"Manque", u"X");
  const CQelTypeAncestry ancestry(projects, CStringLean(u"."));
  ExpectRanksInWordOrder(projects, ancestry);
}

// The places are found by a walk of the tree where its order is the word order of the long
// names, and by collating every long name where it is not: both answer alike. The order of the
// items (the activity sheet's project list) is the one a stable sort by lstrcmpiW gives, equal
// long names in list order.
TEST_F(ProjectTreeTest, LongNamePlacesAndOrderHoldWhetherOrNotTheTreeWalkGivesTheWordOrder) {
  struct Project {
    const char16_t* id;
    const char16_t* name;
    const char16_t* parent;
  };
  struct Case {
    const char* what;
    std::vector<Project> projects;
    std::vector<std::string> order;  // the long names in word order
  };
  const std::vector<Case> cases = {
      {"a plain tree, children before their parents in the list",
       {{u"C", u"Gamma", u"B"}, {u"B", u"beta", u"A"}, {u"A", u"Alpha", u""}, {u"D", u"Delta", u"A"},
        {u"E", u"Alpha 2", u""}, {u"F", u"Zéro", u"E"}, {u"G", u"écho", u"E"}},
       {"Alpha", "Alpha 2", "Alpha 2.écho", "Alpha 2.Zéro", "Alpha.beta", "Alpha.beta.Gamma", "Alpha.Delta"}},
      {"a sibling that sorts between a name and its children",
       {{u"A", u"A", u""}, {u"B", u"B", u"A"}, {u"M", u"A-", u""}, {u"N", u"Z", u"M"}},
       {"A", "A-", "A-.Z", "A.B"}},
      {"siblings whose names differ only in case, each with children",
       {{u"A1", u"alpha", u""}, {u"A2", u"Alpha", u""}, {u"B1", u"zeta", u"A1"}, {u"B2", u"beta", u"A2"}},
       {"alpha", "Alpha", "Alpha.beta", "alpha.zeta"}},
      {"names that differ only in case keep their list order",
       {{u"U", u"Zèbre", u""}, {u"A2", u"Alpha", u""}, {u"A1", u"alpha", u""}, {u"L", u"ALPHA", u"U"}},
       {"Alpha", "alpha", "Zèbre", "Zèbre.ALPHA"}},
      {"a name of a soft hyphen alone beside an empty name",
       {{u"S", u"\u00AD", u""}, {u"E", u"", u""}, {u"X", u"x", u"S"}, {u"Y", u"y", u"E"}},
       {"", "\u00AD", "\u00AD.x", ".y"}},
      {"the same long name twice", {{u"A", u"A", u""}, {u"B", u"B", u"A"}, {u"C", u"A.B", u""}}, {"A", "A.B", "A.B"}},
      {"equal names under equal parents",
       {{u"P1", u"P", u""}, {u"P2", u"P", u""}, {u"X2", u"x", u"P2"}, {u"X1", u"x", u"P1"}},
       {"P", "P", "P.x", "P.x"}},
      {"a cycle and a missing parent",
       {{u"C1", u"Un", u"C2"}, {u"C2", u"Deux", u"C1"}, {u"M", u"Manque", u"X"}, {u"A", u"Alpha", u""}},
       {"Alpha", "Deux.Un", "Manque", "Un.Deux"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    projects.RemoveAll(true);
    for (const Project& project : c.projects) {
      Add(project.id, project.name, project.parent);
    }
    const CQelTypeAncestry ancestry(projects, CStringLean(u"."));
    ExpectRanksInWordOrder(projects, ancestry);

    const std::vector<CQelTypeLean*> ordered = ancestry.InLongNameOrder();
    // What sorting the items by lstrcmpiW of their long names gives, item for item.
    std::vector<CQelTypeLean*> sorted;
    for (int index = 0; index < projects.GetCount(); ++index) {
      sorted.push_back(projects.GetAt(index));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&ancestry](const CQelTypeLean* a, const CQelTypeLean* b) {
      return lstrcmpiW(ancestry.LongName(*a).GetBuffer(), ancestry.LongName(*b).GetBuffer()) < 0;
    });
    ASSERT_EQ(ordered.size(), sorted.size());
    std::vector<std::string> longNames;
    for (std::size_t at = 0; at < ordered.size(); ++at) {
      EXPECT_EQ(ordered[at], sorted[at]) << at;
      longNames.push_back(Narrow(ancestry.LongName(*ordered[at])));
    }
    EXPECT_EQ(longNames, c.order);
  }
}

// Every answer of one index equals that of the other, item for item.
void ExpectSameAnswers(const CQelTypeListLean& projects, const CQelTypeAncestry& index, const CQelTypeAncestry& fresh) {
  for (int at = 0; at < projects.GetCount(); ++at) {
    const CQelTypeLean& item = *projects.GetAt(at);
    SCOPED_TRACE(Narrow(item.GetId()));
    const int place = fresh.PlaceOf(item, at);
    EXPECT_EQ(index.PlaceOf(item, at), place);
    EXPECT_EQ(index.Parent(item), fresh.Parent(item));
    EXPECT_EQ(index.IsVisible(item, at), fresh.IsVisible(item, at));
    EXPECT_EQ(Narrow(index.LongName(item)), Narrow(fresh.LongName(item)));
    EXPECT_EQ(index.LongNameRank(item), fresh.LongNameRank(item));
    const CQelTypeNodeTree::FillEntry entry = index.FillEntryAt(place, false);
    const CQelTypeNodeTree::FillEntry freshEntry = fresh.FillEntryAt(place, false);
    EXPECT_EQ(entry.item, freshEntry.item);
    EXPECT_EQ(Narrow(entry.name), Narrow(freshEntry.name));
    EXPECT_EQ(entry.group, freshEntry.group);
    EXPECT_EQ(entry.parentGroup, freshEntry.parentGroup);
    EXPECT_EQ(entry.nameRank, freshEntry.nameRank);
  }
  EXPECT_EQ(index.InLongNameOrder(), fresh.InLongNameOrder());
}

// The index made ahead, a few steps at a time, is the one Of then hands out, and answers as an
// index made at once of the list as it stands at the end: also when the projects change while
// it is made (at its start, in its middle, near its end, or after it), and whether the walk of
// the tree gives the order of the long names or every long name is collated.
TEST_F(ProjectTreeTest, AnIndexMadeAheadAnswersAsOneMadeAtOnceOfTheProjectsAsTheyStand) {
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Change> changes = {
      {"nothing changed", [] {}},
      {"a parent renamed", [this] { Item(u"A")->SetName(CStringLean(u"Zoé")); }},
      {"a project moved", [this] { Item(u"C")->SetParentId(CStringLean(u"D")); }},
      {"a parent hidden", [this] { Item(u"B")->SetVisible(false); }},
      {"a project added", [this] { Add(u"E", u"Aaron", u"D"); }},
      {"a parent removed", [this] { projects.RemoveAt(projects.IndexOf(Item(u"B")), false); }},
  };
  const auto fill = [this](bool walkGivesTheOrder) {
    projects.RemoveAll(true);
    Add(u"C", u"Gamma", u"B");
    Add(u"A", u"Alpha");
    Add(u"B", u"beta", u"A");
    Add(u"D", u"Delta");
    Add(u"B", u"Bis", u"D");  // a second project of the same id
    Add(u"H", u"Caché", u"A", false);
    Add(u"K", u"Sous caché", u"H");
    Add(u"C1", u"Un", u"C2");
    Add(u"C2", u"Deux", u"C1");
    Add(u"M", u"Manque", u"X");
    if (!walkGivesTheOrder) {  // "Alpha-" sorts between "Alpha" and "Alpha.beta"
      Add(u"N", u"Alpha-");
    }
  };
  const CStringLean separator(u".");
  const auto pastTime = CQelTypeAncestry::Clock::time_point::min();  // a few steps each time
  for (const bool walkGivesTheOrder : {true, false}) {
    // How many parts the work takes on the projects unchanged.
    fill(walkGivesTheOrder);
    int parts = 0;
    {
      CQelTypeAncestry::Preparation preparation(projects, separator);
      while (!preparation.Advance(pastTime)) {
        ++parts;
      }
    }
    ASSERT_GT(parts, 8);
    for (const Change& change : changes) {
      for (const int changedAt : {0, parts / 2, parts - 1, parts + 1}) {
        SCOPED_TRACE(std::string(change.what) + " after part " + std::to_string(changedAt) +
                     (walkGivesTheOrder ? ", the walk's order" : ", every long name collated"));
        fill(walkGivesTheOrder);
        CQelTypeAncestry::Preparation preparation(projects, separator);
        int part = 0;
        for (bool done = false; !done || part <= changedAt; ++part) {
          if (part == changedAt) {
            change.change();
          }
          done = preparation.Advance(pastTime) || done;
          ASSERT_LT(part, 4 * parts);
        }
        const std::shared_ptr<const CQelTypeAncestry> handedOut = CQelTypeAncestry::Of(projects, separator);
        // Made ahead, unless the change came once it was made.
        EXPECT_EQ(handedOut == preparation.Made(), changedAt < parts || std::string(change.what) == "nothing changed");
        ExpectSameAnswers(projects, *handedOut, CQelTypeAncestry(projects, separator));
      }
    }
  }
}

// A dialog that opens before the work ends has what is left made at once, and a change between
// is seen; asked for another separator, the work ends unmade.
TEST_F(ProjectTreeTest, AnIndexAskedForWhileMadeAheadIsFinishedAtOnceOrLeftForAnotherSeparator) {
  struct Case {
    const char* what;
    const char16_t* separator;
    bool renamed;
  };
  const std::vector<Case> cases = {
      {"the same separator", u".", false},
      {"the same separator, a project renamed", u".", true},
      {"another separator", u" / ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddChain();
    CQelTypeAncestry::Preparation preparation(projects, CStringLean(u"."));
    ASSERT_FALSE(preparation.Advance(CQelTypeAncestry::Clock::time_point::min()));
    if (c.renamed) {
      Item(u"B")->SetName(CStringLean(u"Bêta"));
    }
    const CStringLean separator(c.separator);
    const std::shared_ptr<const CQelTypeAncestry> handedOut = CQelTypeAncestry::Of(projects, separator);
    EXPECT_TRUE(preparation.IsOver());
    EXPECT_EQ(handedOut == preparation.Made(), c.separator == std::u16string_view(u"."));
    ExpectSameAnswers(projects, *handedOut, CQelTypeAncestry(projects, separator));
    EXPECT_EQ(Narrow(handedOut->LongName(*Item(u"C"))),
              Narrow(CStringLean(c.renamed ? u"Alpha.Bêta.Gamma" : (c.separator[0] == u'.' ? u"Alpha.Beta.Gamma"
                                                                                       : u"Alpha / Beta / Gamma"))));
  }
}

TEST_F(ProjectTreeTest, DescendantsAreFoundHiddenOnesAndCyclesIncluded) {
  Add(u"A", u"A");
  Add(u"B", u"B", u"A", false);
  Add(u"C", u"C", u"B");
  Add(u"D", u"D", u"A");
  Add(u"E", u"E");
  Add(u"X", u"X", u"Y");
  Add(u"Y", u"Y", u"X");
  const CQelTypeAncestry ancestry(projects, CStringLean(u"."));
  const auto names = [](const std::vector<CQelTypeLean*>& items) {
    std::vector<std::string> texts;
    for (const CQelTypeLean* item : items) {
      texts.push_back(Narrow(item->GetName()));
    }
    return texts;
  };
  EXPECT_EQ(names(ancestry.Descendants({Item(u"A")})), (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(names(ancestry.Descendants({Item(u"B"), Item(u"A")})), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(names(ancestry.Descendants({Item(u"X")})), (std::vector<std::string>{"Y"}));
  EXPECT_TRUE(ancestry.Descendants({Item(u"E")}).empty());
}

// --- The order of deletions ---

struct DeletionCase {
  const char* what;
  std::vector<qel::DeletionEntry> entries;
  std::vector<int> order;
};

TEST(DeletionOrderTest, ChildrenGoBeforeTheirParentsAndCyclesStillEnd) {
  const auto entry = [](const char16_t* id, const char16_t* parent) {
    return qel::DeletionEntry{CStringLean(id), CStringLean(parent)};
  };
  const std::vector<DeletionCase> cases = {
      {"parent, child, grandchild", {entry(u"P", u""), entry(u"C", u"P"), entry(u"G", u"C")}, {2, 1, 0}},
      {"grandchild first", {entry(u"G", u"C"), entry(u"C", u"P"), entry(u"P", u"")}, {0, 1, 2}},
      {"two roots with children",
       {entry(u"A", u""), entry(u"B", u"X"), entry(u"A1", u"A"), entry(u"B1", u"B")},
       {2, 3, 1, 0}},
      {"a cycle follows in entry order", {entry(u"A", u""), entry(u"X", u"Y"), entry(u"Y", u"X")}, {0, 1, 2}},
      {"its own parent, and a child of it", {entry(u"S", u"S"), entry(u"K", u"S"), entry(u"R", u"")}, {2, 0, 1}},
  };
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qel::OrderChildrenFirst(c.entries), c.order);
  }
}

}  // namespace
