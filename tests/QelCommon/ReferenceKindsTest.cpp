/*
 * Tests the reference-data item kinds: each kind's number and clone, activity-type flags and
 * deletability, display and long names, and how projects resolve parents, roots, visibility and
 * inherited hourly rates against a CQelTypeListLean. Every test holds a ReferenceClock while it
 * builds items, so items are stamped from a fixed test clock. Projects store their parent as an
 * id, so ProjectTree passes its own list to every lookup, and the list resolves those ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "ReferenceTestSupport.h"

namespace {

using qel::test::Narrow;
using qel::test::ReferenceClock;
using qel::test::Text;

// ---------------------------------------------------------------------------------------------
// Kinds, classes and clones

struct KindCase {
  const char* name;
  // Returns a new item that the caller owns; every lambda passes true, the argument used elsewhere
  // for an item made on the device.
  std::function<CQelTypeLean*()> make;
  int kind;
  // Checks the dynamic type, so a Clone that returned the base class or another kind fails the
  // case.
  std::function<bool(const CQelTypeLean*)> isOwnClass;
};

// dynamic_cast yields null for any other class, which turns this into the per-kind predicate the
// cases store.
template <typename T>
bool IsA(const CQelTypeLean* item) {
  return dynamic_cast<const T*>(item) != nullptr;
}

TEST(ReferenceKinds, EachKindHasItsNumberAndClonesIntoItsOwnClass) {
  const std::vector<KindCase> cases = {
      {"activity type", [] { return new CWorkTypeLean(true); }, 1, IsA<CWorkTypeLean>},
      {"project", [] { return new CProjectLean(true); }, 2, IsA<CProjectLean>},
      {"person", [] { return new CPersonLean(true); }, 3, IsA<CPersonLean>},
      {"collaboration type", [] { return new CCollaborationTypeLean(true); }, 4,
       IsA<CCollaborationTypeLean>},
      {"hourly rate", [] { return new CHourlyRateLean(true); }, 5, IsA<CHourlyRateLean>},
      {"hourly-rate exception", [] { return new CHourlyRateExceptionLean(true); }, 6,
       IsA<CHourlyRateExceptionLean>},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    // Both the made item and its clone are owned by unique_ptr, so each loop round frees them.
    std::unique_ptr<CQelTypeLean> item(c.make());
    item->SetName(u"n");
    // The clock moves on before Clone, so the clone is taken at a later time than the item was
    // made. It must still carry the same id, name and flags, and it starts unmodified.
    clock.Tick();

    std::unique_ptr<CQelTypeLean> clone(item->Clone());

    EXPECT_EQ(item->GetKind(), c.kind);
    EXPECT_EQ(clone->GetKind(), c.kind);
    EXPECT_TRUE(c.isOwnClass(clone.get()));
    EXPECT_EQ(Text(clone->GetId()), Text(item->GetId()));
    EXPECT_EQ(Text(clone->GetName()), u"n");
    EXPECT_EQ(std::u16string(clone->GetFlags()), std::u16string(item->GetFlags()));
    EXPECT_FALSE(clone->IsModified());
  }
}

// ---------------------------------------------------------------------------------------------
// Activity types

TEST(ReferenceKindsWorkType, ANewActivityTypeIsBillableAndNotModified) {
  ReferenceClock clock;
  // Both constructor arguments must give the same defaults: billable, the same flag string,
  // unmodified and not solo.
  for (bool makeNew : {true, false}) {
    SCOPED_TRACE(makeNew);
    CWorkTypeLean type(makeNew);
    EXPECT_TRUE(type.IsBillable());
    // The whole default flag string is compared, not only the billable flag.
    EXPECT_EQ(std::u16string(type.GetFlags()), u"0001100000000000000");
    EXPECT_FALSE(type.IsModified());
    EXPECT_FALSE(type.IsSolo());
  }
}

TEST(ReferenceKindsWorkType, StoredFlagsReplaceTheBillableDefault) {
  ReferenceClock clock;
  CWorkTypeLean type(true);
  // SetFlags replaces the default string as a whole; with this string the item is no longer
  // billable but is solo.
  type.SetFlags(u"0001010000000000000");
  EXPECT_FALSE(type.IsBillable());
  EXPECT_TRUE(type.IsSolo());

  // Changing a flag through SetBillable counts as a modification.
  type.SetBillable(true);
  EXPECT_TRUE(type.IsBillable());
  EXPECT_TRUE(type.IsModified());
}

struct CanDeleteCase {
  const char16_t* id;
  bool predefined;
  bool canDelete;
};

TEST(ReferenceKindsWorkType, BuiltInAndReservedTypesCannotBeDeleted) {
  // Ids are matched exactly: lower case, a trailing space, WT62 and the empty id are all
  // deletable. WT0, WT40 and WT57 are reserved without being predefined, and WT58 to WT61 are
  // both.
  const std::vector<CanDeleteCase> cases = {
      {kTypeIdWT0, false, false},  {kTypeIdWT40, false, false}, {kTypeIdWT57, false, false},
      {kTypeIdWT58, true, false},  {kTypeIdWT59, true, false},  {kTypeIdWT60, true, false},
      {kTypeIdWT61, true, false},  {kTypeIdWT1, false, true},   {kTypeIdWT14, false, true},
      {kTypeIdWT39, false, true},  {kTypeIdWT43, false, true},  {u"wt0", false, true},
      {u"WT58 ", false, true},     {u"WT62", false, true},      {u"", false, true},
  };
  ReferenceClock clock;
  for (const CanDeleteCase& c : cases) {
    SCOPED_TRACE(Narrow(c.id));
    // Each case builds an item with false and then gives it the case's id.
    CWorkTypeLean type(false);
    type.SetId(c.id);
    EXPECT_EQ(type.IsPredefined(), c.predefined);
    EXPECT_EQ(type.CanDelete(), c.canDelete);
  }
  // An item made with true is deletable.
  CWorkTypeLean madeOnTheDevice(true);
  EXPECT_TRUE(madeOnTheDevice.CanDelete());
}

TEST(ReferenceKinds, ShortNumberIsTheIdWithoutItsPrefix) {
  ReferenceClock clock;
  CWorkTypeLean legacy(false);
  // NormalizeWorkTypeId turns "14" into "WT14", and GetShortNumber strips the prefix back to "14".
  legacy.SetId(NormalizeWorkTypeId(u"14"));
  EXPECT_EQ(Text(legacy.GetId()), u"WT14");
  EXPECT_EQ(Text(legacy.GetShortNumber()), u"14");

  CWorkTypeLean madeOnTheDevice(true);
  // For an item made on the device, the short number is the id unchanged.
  EXPECT_EQ(Text(madeOnTheDevice.GetShortNumber()), Text(madeOnTheDevice.GetId()));
}

TEST(ReferenceKinds, ACollaborationTypeIsSoloByPosition5) {
  ReferenceClock clock;
  CCollaborationTypeLean type(true);
  EXPECT_FALSE(type.IsSolo());
  type.SetFlag(CCollaborationTypeLean::kFlagSolo, true);
  EXPECT_TRUE(type.IsSolo());
}

// ---------------------------------------------------------------------------------------------
// Display names

struct PersonCase {
  const char16_t* firstName;
  const char16_t* lastName;
  const char16_t* displayed;
};

// The separating space appears only when there is a last name. With no first name the leading
// space stays (" Martin"), and with neither name the result is empty.
TEST(ReferenceKindsPerson, DisplayNameIsFirstThenLastName) {
  const std::vector<PersonCase> cases = {
      {u"Anne", u"Martin", u"Anne Martin"},
      {u"Anne", u"", u"Anne"},
      {u"", u"Martin", u" Martin"},
      {u"", u"", u""},
  };
  ReferenceClock clock;
  for (const PersonCase& c : cases) {
    SCOPED_TRACE(Narrow(c.displayed));
    CPersonLean person(true);
    person.SetFirstName(c.firstName);
    person.SetLastName(c.lastName);
    CStringLean displayed;
    person.GetDisplayName(displayed);
    EXPECT_EQ(Text(displayed), c.displayed);
    // The first name is kept as the item's name and the last name as its second text.
    EXPECT_EQ(Text(person.GetName()), c.firstName);
    EXPECT_EQ(Text(person.GetSecondText()), c.lastName);
  }
}

TEST(ReferenceKinds, LongNameOfKindsWithoutParentsIsTheDisplayName) {
  ReferenceClock clock;
  CWorkTypeLean type(true);
  type.SetName(u"Développement");
  type.SetExtraText(u"X");  // an activity type has no parent, whatever its extra text says
  CWorkTypeLean other(false);
  other.SetId(u"X");
  // The first argument is false, so the list does not own the two stack items added below.
  CQelTypeListLean list(false, 100);
  list.AddType(&type);
  list.AddType(&other);

  CStringLean longName;
  // The separator is never used, because no parent is followed, even though another item with id
  // "X" is in the list.
  type.GetLongName(longName, u" / ", &list);
  EXPECT_EQ(Text(longName), u"Développement");
  // longName is reused as the output and is overwritten with the empty root name.
  type.GetRootDisplayName(longName, &list);
  EXPECT_EQ(Text(longName), u"");
}

// ---------------------------------------------------------------------------------------------
// Project tree

// A list of projects given as (id, name, parent id) that owns them.
class ProjectTree {
 public:
  // rateId and visible have defaults, so most rows give only id, name and parent.
  struct Node {
    const char16_t* id;
    const char16_t* name;
    const char16_t* parentId;
    const char16_t* rateId = u"";
    bool visible = true;
  };

  // The list owns the new projects. Each row also gets cost center "<name>-cc" and comment
  // "<name>\ncomment", so the root tests can see which project supplied a text.
  explicit ProjectTree(const std::vector<Node>& nodes) : list_(true, 100) {
    for (const Node& node : nodes) {
      auto* project = new CProjectLean(false);
      project->SetId(node.id);
      project->SetName(node.name);
      project->SetParentId(node.parentId);
      project->SetHourlyRateId(node.rateId);
      project->SetCostCenter(CStringLean(node.name) + CStringLean(u"-cc"));
      project->SetComment(CStringLean(node.name) + CStringLean(u"\ncomment"));
      project->SetVisible(node.visible);
      list_.AddType(project);
    }
  }

  CProjectLean& Get(const char16_t* id) {
    // Every item the constructor adds is a CProjectLean, so the cast holds for ids that are in the
    // tree.
    return *static_cast<CProjectLean*>(list_.FindById(id));
  }
  const CQelTypeListLean* List() const { return &list_; }

  std::u16string LongName(const char16_t* id) {
    CStringLean out;
    Get(id).GetLongName(out, u" > ", &list_);
    return Text(out);
  }
  // selfIfNoParent is passed through unchanged, and a null root prints as "(none)".
  std::u16string Root(const char16_t* id, bool selfIfNoParent = true) {
    const CQelTypeLean* root = Get(id).FindRoot(&list_, selfIfNoParent);
    return root ? Text(root->GetId()) : u"(none)";
  }
  std::u16string RootName(const char16_t* id) {
    CStringLean out;
    Get(id).GetRootDisplayName(out, &list_);
    return Text(out);
  }
  std::u16string InheritedRate(const char16_t* id) {
    CStringLean out;
    Get(id).GetInheritedHourlyRateId(out, &list_);
    return Text(out);
  }

 private:
  // clock_ is declared before list_, so it is built first and outlives the list, and with it the
  // projects the list deletes.
  ReferenceClock clock_;
  CQelTypeListLean list_;
};

struct TreeCase {
  const char16_t* id;
  const char16_t* longName;
  const char16_t* root;
  bool visible;
};

TEST(ReferenceKindsProject, LongNamesRootsAndVisibilityFollowTheParents) {
  // The rows cover a normal chain, a hidden root, a missing parent, a missing grandparent, a
  // project that is its own parent, and a two-project cycle.
  ProjectTree tree({
      {u"PR1", u"Clients", u""},
      {u"PR2", u"Dupont", u"PR1"},
      {u"PR3", u"Site web", u"PR2"},
      {u"PR4", u"Archives", u"", u"", false},
      {u"PR5", u"Ancien", u"PR4"},
      {u"PR6", u"Orphelin", u"PR99"},          // parent missing
      {u"PR7", u"Perdu", u"PR6"},              // grandparent missing
      {u"PR8", u"Lui-même", u"PR8"},           // its own parent
      {u"PR9", u"Ping", u"PR10"},              // two projects naming each other
      {u"PR10", u"Pong", u"PR9"},
  });
  // PR6's parent is missing, so PR6 has no root, yet PR7 gets PR6 as root. For PR8 and the
  // PR9/PR10 cycle, the walk stops after one step rather than looping.
  const std::vector<TreeCase> cases = {
      {u"PR1", u"Clients", u"PR1", true},
      {u"PR2", u"Clients > Dupont", u"PR1", true},
      {u"PR3", u"Clients > Dupont > Site web", u"PR1", true},
      {u"PR4", u"Archives", u"PR4", false},
      {u"PR5", u"Archives > Ancien", u"PR4", false},
      {u"PR6", u"Orphelin", u"(none)", true},
      {u"PR7", u"Orphelin > Perdu", u"PR6", true},
      {u"PR8", u"Lui-même", u"PR8", true},
      {u"PR9", u"Pong > Ping", u"PR10", true},
      {u"PR10", u"Ping > Pong", u"PR9", true},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(Narrow(c.id));
    EXPECT_EQ(tree.LongName(c.id), c.longName);
    EXPECT_EQ(tree.Root(c.id), c.root);
    // Visibility against the list includes ancestors, so PR5 is hidden through PR4. Without the
    // list only the item's own flag counts, which is false only for PR4.
    EXPECT_EQ(tree.Get(c.id).IsVisible(tree.List()), c.visible);
    EXPECT_EQ(tree.Get(c.id).IsVisible(), c.id != std::u16string(u"PR4"));
  }
  // With selfIfNoParent false, a top-level project has no root.
  EXPECT_EQ(tree.Root(u"PR1", false), u"(none)");
  EXPECT_EQ(tree.Get(u"PR3").GetParent(tree.List()), &tree.Get(u"PR2"));
  EXPECT_EQ(tree.Get(u"PR1").GetParent(tree.List()), nullptr);
}

TEST(ReferenceKindsProject, ATopLevelProjectIsNotTheChildOfAnItemWithoutId) {
  // PR1's empty parent id must not match the item whose own id is empty.
  ProjectTree tree({{u"", u"Sans id", u""}, {u"PR1", u"Racine", u""}});
  EXPECT_EQ(tree.Get(u"PR1").GetParent(tree.List()), nullptr);
  EXPECT_EQ(tree.LongName(u"PR1"), u"Racine");
}

TEST(ReferenceKindsProject, RootTextsComeFromTheRootOrAreEmptyWithoutIt) {
  ProjectTree tree({
      {u"PR1", u"Clients", u""},
      {u"PR2", u"Dupont", u"PR1"},
      {u"PR6", u"Orphelin", u"PR99"},
  });
  // A root project's root name is its own name; a project whose root is missing gets an empty
  // text.
  EXPECT_EQ(tree.RootName(u"PR2"), u"Clients");
  EXPECT_EQ(tree.RootName(u"PR1"), u"Clients");
  EXPECT_EQ(tree.RootName(u"PR6"), u"");

  CStringLean out;
  tree.Get(u"PR2").GetRootCostCenter(out, tree.List());
  EXPECT_EQ(Text(out), u"Clients-cc");
  // With these flags the expected text shows the root comment's line break replaced by two spaces.
  tree.Get(u"PR2").GetRootComment(out, tree.List(), false, true);
  EXPECT_EQ(Text(out), u"Clients  comment");
  // out is reused, so the empty results also show the earlier text is overwritten.
  tree.Get(u"PR6").GetRootCostCenter(out, tree.List());
  EXPECT_EQ(Text(out), u"");
  tree.Get(u"PR6").GetRootComment(out, tree.List(), false, false);
  EXPECT_EQ(Text(out), u"");
}

struct InheritCase {
  const char16_t* id;
  const char16_t* inherited;
};

TEST(ReferenceKindsProject, AProjectInheritsTheRateOfItsNearestAncestorThatHasOne) {
  ProjectTree tree({
      {u"PR1", u"Racine", u"", u"HR-root"},
      {u"PR2", u"Milieu", u"PR1"},
      {u"PR3", u"Feuille", u"PR2", u"HR-own"},
      {u"PR4", u"Sous-feuille", u"PR3"},
      {u"PR6", u"Orphelin", u"PR99"},
      {u"PR9", u"Ping", u"PR10"},
      {u"PR10", u"Pong", u"PR9"},
  });
  // The search begins at the parent, so a project's own rate is skipped. PR3 passes over its own
  // HR-own and the rateless PR2 to reach HR-root, while PR4 finds HR-own on PR3.
  const std::vector<InheritCase> cases = {
      {u"PR1", u""},          // its own rate is not looked at
      {u"PR2", u"HR-root"},
      {u"PR3", u"HR-root"},   // two levels below the root, own rate ignored
      {u"PR4", u"HR-own"},
      {u"PR6", u""},
      {u"PR9", u""},          // a cycle without rates ends
  };
  for (const InheritCase& c : cases) {
    SCOPED_TRACE(Narrow(c.id));
    EXPECT_EQ(tree.InheritedRate(c.id), c.inherited);
  }
}

}  // namespace
