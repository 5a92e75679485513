/*
 * Checks the item type's defaults, its setters, flag string, comment formatting, listeners and
 * copying. Each test creates a ReferenceClock before any item, and its stamps are compared with
 * clock.Now(); Tick moves the clock, so a fresh stamp can be told from an old one. One table of
 * setters is run twice: a new value must be stored, mark the item modified, stamp it and notify
 * each listener once, while the same value again must do nothing. CountingListener counts
 * notifications and keeps the last sender.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "QelCommon/QelTypeLean.h"
#include "ReferenceTestSupport.h"

namespace {

using qel::test::CountingListener;
using qel::test::Narrow;
using qel::test::ReferenceClock;
using qel::test::SameTime;
using qel::test::Text;

// Nineteen characters with only position 3 set; a new item is visible, and SetVisible(true) on it
// changes nothing.
constexpr char16_t kDefaultFlags[] = u"0001000000000000000";

// FILETIME holds the low word first, so the parameters are swapped to build it.
FILETIME Time(DWORD high, DWORD low) {
  return FILETIME{low, high};
}

// ---------------------------------------------------------------------------------------------
// Construction

TEST(QelTypeLean, AnItemBuiltWithoutANewIdHasTheDefaults) {
  ReferenceClock clock;
  CQelTypeLean item(false);

  EXPECT_EQ(item.GetKind(), 0);
  // The id of an item built without a new id is empty but not null.
  EXPECT_FALSE(item.GetId().IsNull());
  EXPECT_TRUE(item.GetId().IsEmpty());
  EXPECT_EQ(std::u16string(item.GetFlags()), kDefaultFlags);
  // 32 is the default, which is why SetSpareNumber(32) counts as no change below.
  EXPECT_EQ(item.GetSpareNumber(), 32);
  EXPECT_EQ(item.GetSpareNumber2(), 0);
  EXPECT_EQ(item.GetFirstNumber(), 0);
  EXPECT_EQ(item.GetSecondNumber(), 0);
  EXPECT_TRUE(SameTime(item.GetLastModified(), clock.Now()));  // milliseconds cleared
  EXPECT_TRUE(SameTime(item.GetCreated(), clock.Now()));
  EXPECT_TRUE(SameTime(item.GetExtraTime(), FILETIME{}));
  EXPECT_FALSE(item.IsModified());
  EXPECT_FALSE(item.IsChecked());
  EXPECT_EQ(item.GetReloadState(), CQelTypeLean::kReloadUnchanged);
  EXPECT_TRUE(item.IsVisible());
  for (const CStringLean& text : {item.GetName(), item.GetSecondText(), item.GetComment(),
                                  item.GetThirdText()}) {
    EXPECT_TRUE(text.IsEmpty());
  }
}

TEST(QelTypeLean, ANewItemTakesADeviceMadeId) {
  ReferenceClock clock;
  CQelTypeLean first(true);
  CQelTypeLean second(true);

  // "CE" followed by four dash-separated groups of one to eight lowercase hex digits. Two items
  // made at one clock instant still get different ids.
  const std::regex shape("CE(-[0-9a-f]{1,8}){4}");
  EXPECT_TRUE(std::regex_match(Narrow(Text(first.GetId())), shape)) << Narrow(Text(first.GetId()));
  EXPECT_NE(Text(first.GetId()), Text(second.GetId()));
  // Taking a new id does not mark the item modified.
  EXPECT_FALSE(first.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Stamping setters: a different value is stored, marks the item modified, stamps the current
// time and tells every listener once; the stored value changes nothing.

struct SetterCase {
  const char* name;
  std::function<void(CQelTypeLean&)> change;
  std::function<bool(const CQelTypeLean&)> took;
};

// Builds a fresh table on each call, so both setter tests share it. Each took checks the stored
// value through the getter.
std::vector<SetterCase> SetterCases() {
  return {
      {"SetId", [](CQelTypeLean& t) { t.SetId(u"WT7"); },
       [](const CQelTypeLean& t) { return t.GetId() == u"WT7"; }},
      {"SetSpareNumber", [](CQelTypeLean& t) { t.SetSpareNumber(5); },
       [](const CQelTypeLean& t) { return t.GetSpareNumber() == 5; }},
      {"SetCreated", [](CQelTypeLean& t) { t.SetCreated(Time(1, 2)); },
       [](const CQelTypeLean& t) { return SameTime(t.GetCreated(), Time(1, 2)); }},
      {"SetSpareNumber2", [](CQelTypeLean& t) { t.SetSpareNumber2(-3); },
       [](const CQelTypeLean& t) { return t.GetSpareNumber2() == -3; }},
      {"SetName", [](CQelTypeLean& t) { t.SetName(u"Réunion"); },
       [](const CQelTypeLean& t) { return t.GetName() == u"Réunion"; }},
      {"SetSecondText", [](CQelTypeLean& t) { t.SetSecondText(u"b"); },
       [](const CQelTypeLean& t) { return t.GetSecondText() == u"b"; }},
      {"SetComment", [](CQelTypeLean& t) { t.SetComment(u"c"); },
       [](const CQelTypeLean& t) { return t.GetComment() == u"c"; }},
      {"SetExtraText", [](CQelTypeLean& t) { t.SetExtraText(u"x"); },
       [](const CQelTypeLean& t) {
         CStringLean extra;
         t.GetExtraText(extra);
         return extra == u"x";
       }},
      {"SetThirdText", [](CQelTypeLean& t) { t.SetThirdText(u"3"); },
       [](const CQelTypeLean& t) { return t.GetThirdText() == u"3"; }},
      {"SetFirstNumber", [](CQelTypeLean& t) { t.SetFirstNumber(6); },
       [](const CQelTypeLean& t) { return t.GetFirstNumber() == 6; }},
      {"SetSecondNumber", [](CQelTypeLean& t) { t.SetSecondNumber(-1); },
       [](const CQelTypeLean& t) { return t.GetSecondNumber() == -1; }},
      {"SetExtraTime", [](CQelTypeLean& t) { t.SetExtraTime(Time(0, 1)); },
       [](const CQelTypeLean& t) { return SameTime(t.GetExtraTime(), Time(0, 1)); }},
      {"SetFlags", [](CQelTypeLean& t) { t.SetFlags(u"1001000000000000001"); },
       [](const CQelTypeLean& t) {
         return std::u16string(t.GetFlags()) == u"1001000000000000001";
       }},
      {"SetFlag last position", [](CQelTypeLean& t) { t.SetFlag(18, true); },
       [](const CQelTypeLean& t) { return t.IsFlagSet(18); }},
      {"SetVisible", [](CQelTypeLean& t) { t.SetVisible(false); },
       [](const CQelTypeLean& t) { return !t.IsVisible(); }},
      {"SetSyncFlag 0", [](CQelTypeLean& t) { t.SetSyncFlag(0, true); },
       [](const CQelTypeLean& t) { return t.GetSyncFlag(0) && t.IsFlagSet(0); }},
      {"SetSyncFlag 1", [](CQelTypeLean& t) { t.SetSyncFlag(1, true); },
       [](const CQelTypeLean& t) { return t.GetSyncFlag(1) && t.IsFlagSet(1); }},
      {"SetChangedDuringSync", [](CQelTypeLean& t) { t.SetChangedDuringSync(true); },
       [](const CQelTypeLean& t) { return t.IsFlagSet(2); }},
  };
}

TEST(QelTypeLeanSetters, ADifferentValueStampsAndNotifiesOnce) {
  for (const SetterCase& c : SetterCases()) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CQelTypeLean item(false);
    CountingListener listener;
    item.AddListener(&listener);
    // Moving the clock on by 5 separates the setter's stamp from the construction stamp, so
    // matching clock.Now() proves the setter stamped.
    clock.Tick(5);

    c.change(item);

    EXPECT_TRUE(c.took(item));
    EXPECT_TRUE(item.IsModified());
    EXPECT_TRUE(SameTime(item.GetLastModified(), clock.Now()));
    EXPECT_EQ(listener.count, 1);
    // The listener is handed the item itself as the sender.
    EXPECT_EQ(listener.last, static_cast<void*>(&item));
  }
}

TEST(QelTypeLeanSetters, TheStoredValueChangesNothing) {
  for (const SetterCase& c : SetterCases()) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CQelTypeLean item(false);
    // The first call sets the value and the flag is then cleared, so the repeat below starts from
    // a known, unmodified state.
    c.change(item);
    item.SetModified(false);
    const FILETIME stamped = item.GetLastModified();
    CountingListener listener;
    item.AddListener(&listener);
    clock.Tick(5);

    c.change(item);

    EXPECT_FALSE(item.IsModified());
    EXPECT_TRUE(SameTime(item.GetLastModified(), stamped));
    EXPECT_EQ(listener.count, 0);
  }
}

struct NoChangeCase {
  const char* name;
  std::function<void(CQelTypeLean&)> call;
};

TEST(QelTypeLeanSetters, CallsThatSayNothingNewChangeNothing) {
  const std::vector<NoChangeCase> cases = {
      {"empty name on a new item", [](CQelTypeLean& t) { t.SetName(u""); }},
      {"spare number 32", [](CQelTypeLean& t) { t.SetSpareNumber(32); }},
      {"visible", [](CQelTypeLean& t) { t.SetVisible(true); }},
      {"default flags", [](CQelTypeLean& t) { t.SetFlags(kDefaultFlags); }},
      {"null flags", [](CQelTypeLean& t) { t.SetFlags(nullptr); }},
      {"flag -1", [](CQelTypeLean& t) { t.SetFlag(-1, true); }},
      {"flag 19", [](CQelTypeLean& t) { t.SetFlag(19, true); }},
      {"flag 200", [](CQelTypeLean& t) { t.SetFlag(200, true); }},
      {"sync flag 2", [](CQelTypeLean& t) { t.SetSyncFlag(2, true); }},
      {"sync flag -1", [](CQelTypeLean& t) { t.SetSyncFlag(-1, true); }},
      {"kind, check mark and reload state", [](CQelTypeLean& t) {
         t.SetKind(3);
         t.SetChecked(true);
         t.SetReloadState(CQelTypeLean::kReloadChanged);
       }},
  };
  for (const NoChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CQelTypeLean item(false);
    const FILETIME created = item.GetLastModified();
    CountingListener listener;
    item.AddListener(&listener);
    clock.Tick(5);

    c.call(item);

    // The flag string is still the default, so positions out of range wrote nothing.
    EXPECT_EQ(std::u16string(item.GetFlags()), kDefaultFlags);
    EXPECT_FALSE(item.IsModified());
    EXPECT_TRUE(SameTime(item.GetLastModified(), created));
    EXPECT_EQ(listener.count, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// The flag string keeps 19 characters whatever it is given

struct FlagTextCase {
  const char* name;
  const char16_t* given;
  const char16_t* stored;
  bool changed;
};

TEST(QelTypeLeanFlags, AFlagTextOfAnotherLengthIsCutOrPaddedTo19) {
  // Short text is padded with '0' and long text is cut to 19. When the result equals the stored
  // text, as with "0001", the item counts as unchanged.
  const std::vector<FlagTextCase> cases = {
      {"19 characters", u"1111000000000000001", u"1111000000000000001", true},
      {"shorter", u"11", u"1100000000000000000", true},
      {"empty", u"", u"0000000000000000000", true},
      {"shorter, padded to the stored text", u"0001", kDefaultFlags, false},
      {"longer", u"0101010101010101010111111", u"0101010101010101010", true},
      {"longer, cut to the stored text", u"00010000000000000001111", kDefaultFlags, false},
      {"other characters are kept", u"000x000000000000000", u"000x000000000000000", true},
  };
  for (const FlagTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CQelTypeLean item(false);

    item.SetFlags(c.given);

    EXPECT_EQ(std::u16string(item.GetFlags()), c.stored);
    EXPECT_EQ(item.IsModified(), c.changed);
  }
}

TEST(QelTypeLeanFlags, PositionsOutsideTheFlagStringReadAsFalse) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  item.SetFlags(u"1111111111111111111");
  // Every stored character is '1', yet negative positions and positions from 19 on read false.
  for (int position : {-1, 19, 20, 1000}) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(item.IsFlagSet(position));
  }
  EXPECT_TRUE(item.IsFlagSet(0));
  EXPECT_TRUE(item.IsFlagSet(18));
  EXPECT_FALSE(item.GetSyncFlag(2));
  EXPECT_FALSE(item.GetSyncFlag(-1));
}

TEST(QelTypeLeanFlags, AnyCharacterButZeroReadsAsSet) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  item.SetFlags(u"0000x00000000000000");
  EXPECT_TRUE(item.IsFlagSet(4));
  // Already set: writing true leaves the character alone.
  item.SetModified(false);
  item.SetFlag(4, true);
  EXPECT_EQ(std::u16string(item.GetFlags()), u"0000x00000000000000");
  EXPECT_FALSE(item.IsModified());
}

TEST(QelTypeLeanFlags, ChangedDuringSyncLeavesTheVisibleFlag) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  item.SetChangedDuringSync(true);
  EXPECT_EQ(std::u16string(item.GetFlags()), u"0011000000000000000");
  EXPECT_TRUE(item.IsVisible());
}

// ---------------------------------------------------------------------------------------------
// Comment for display

struct CommentCase {
  const char* name;
  std::u16string comment;
  bool truncate;
  bool newlinesToSpaces;
  std::u16string expected;
};

TEST(QelTypeLean, GetCommentTurnsLineBreaksIntoSpacesThenCutsLongComments) {
  // 300 characters in all. Each line break becomes two spaces, which gives 302, and the cut to 259
  // is applied after that.
  const std::u16string a100(100, u'a');
  const std::u16string withBreaks = a100 + u"\n" + a100 + u"\n" + std::u16string(98, u'b');  // 300
  const std::u16string spaced = a100 + u"  " + a100 + u"  " + std::u16string(98, u'b');   // 302
  const std::vector<CommentCase> cases = {
      {"both", withBreaks, true, true, spaced.substr(0, 259)},
      {"breaks only", withBreaks, false, true, spaced},
      {"cut only", withBreaks, true, false, withBreaks.substr(0, 259)},
      {"neither", withBreaks, false, false, withBreaks},
      {"259 characters stay", std::u16string(259, u'c'), true, true, std::u16string(259, u'c')},
      {"260 characters are cut", std::u16string(260, u'c'), true, true,
       std::u16string(259, u'c')},
      {"a break of the last kept characters", std::u16string(258, u'c') + u"\n", true, true,
       std::u16string(258, u'c') + u" "},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceClock clock;
    CQelTypeLean item(false);
    item.SetComment(c.comment.c_str());
    CStringLean out;
    item.GetComment(out, c.truncate, c.newlinesToSpaces);
    EXPECT_EQ(Text(out), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Listeners and bookkeeping

TEST(QelTypeLeanListeners, AListenerRegisteredTwiceHearsEachChangeOnce) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  CountingListener first;
  CountingListener second;
  // AddListener returns the listener's index. Registering first again returns its old index 0 and
  // adds no second entry.
  EXPECT_EQ(item.AddListener(&first), 0);
  EXPECT_EQ(item.AddListener(&second), 1);
  EXPECT_EQ(item.AddListener(&first), 0);

  item.SetName(u"a");
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);

  item.RemoveListener(&first);
  item.RemoveListener(&first);  // not registered any more: nothing happens
  item.SetName(u"b");
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 2);
}

TEST(QelTypeLeanListeners, SetModifiedTrueStampsAndNotifiesEvenWithoutAChange) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  CountingListener listener;
  item.AddListener(&listener);

  item.SetModified(true);  // same second: the time does not change
  EXPECT_EQ(listener.count, 1);
  // After the clock moves on, the second SetModified(true) stamps the new time.
  clock.Tick();
  item.SetModified(true);
  EXPECT_TRUE(SameTime(item.GetLastModified(), clock.Now()));
  EXPECT_EQ(listener.count, 2);

  // Clearing the flag notifies nobody.
  item.SetModified(false);
  EXPECT_FALSE(item.IsModified());
  EXPECT_EQ(listener.count, 2);
}

TEST(QelTypeLeanListeners, SetLastModifiedNotifiesOnAChangeOrWhenForced) {
  ReferenceClock clock;
  CQelTypeLean item(false);
  CountingListener listener;
  item.AddListener(&listener);
  const FILETIME now = item.GetLastModified();

  // Passing the same time unforced is silent, and forcing notifies. A different time notifies too,
  // yet SetLastModified never marks the item modified.
  item.SetLastModified(now, false);
  EXPECT_EQ(listener.count, 0);
  item.SetLastModified(now, true);
  EXPECT_EQ(listener.count, 1);
  item.SetLastModified(Time(1, 1), false);
  EXPECT_EQ(listener.count, 2);
  EXPECT_TRUE(SameTime(item.GetLastModified(), Time(1, 1)));
  EXPECT_FALSE(item.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Copy and clone

// An item with every field set away from the defaults.
void FillEveryField(CQelTypeLean& item) {
  item.SetKind(5);
  item.SetId(u"CE-1-2-3-4");
  item.SetSpareNumber(7);
  item.SetCreated(Time(0x01d9, 0x80000001));
  item.SetSpareNumber2(8);
  item.SetName(u"name");
  item.SetSecondText(u"second");
  item.SetComment(u"comment");
  item.SetFlags(u"1100100000000000001");
  item.SetExtraText(u"extra");
  item.SetThirdText(u"third");
  item.SetFirstNumber(1);
  item.SetSecondNumber(2);
  item.SetExtraTime(Time(3, 4));
  item.SetChecked(true);
  // Set last, so the stamps left by the earlier setters are overwritten with this time.
  item.SetLastModified(Time(0x01d8, 0x12345678), false);
}

// Compares every value except the last-modified time and the modified flag, which CopyFrom sets
// itself.
void ExpectSameValues(const CQelTypeLean& copy, const CQelTypeLean& original) {
  EXPECT_EQ(copy.GetKind(), original.GetKind());
  EXPECT_EQ(Text(copy.GetId()), Text(original.GetId()));
  EXPECT_EQ(copy.GetSpareNumber(), original.GetSpareNumber());
  EXPECT_TRUE(SameTime(copy.GetCreated(), original.GetCreated()));
  EXPECT_EQ(copy.GetSpareNumber2(), original.GetSpareNumber2());
  EXPECT_EQ(Text(copy.GetName()), Text(original.GetName()));
  EXPECT_EQ(Text(copy.GetSecondText()), Text(original.GetSecondText()));
  EXPECT_EQ(Text(copy.GetComment()), Text(original.GetComment()));
  EXPECT_EQ(std::u16string(copy.GetFlags()), std::u16string(original.GetFlags()));
  CStringLean copyExtra, originalExtra;
  copy.GetExtraText(copyExtra);
  original.GetExtraText(originalExtra);
  EXPECT_EQ(Text(copyExtra), Text(originalExtra));
  EXPECT_EQ(Text(copy.GetThirdText()), Text(original.GetThirdText()));
  EXPECT_EQ(copy.GetFirstNumber(), original.GetFirstNumber());
  EXPECT_EQ(copy.GetSecondNumber(), original.GetSecondNumber());
  EXPECT_TRUE(SameTime(copy.GetExtraTime(), original.GetExtraTime()));
  EXPECT_EQ(copy.IsChecked(), original.IsChecked());
}

TEST(QelTypeLeanCopy, CopyFromTakesEveryValueAndStampsNowWithOneNotification) {
  ReferenceClock clock;
  CQelTypeLean original(false);
  FillEveryField(original);
  CQelTypeLean copy(false);
  CountingListener listener;
  copy.AddListener(&listener);
  clock.Tick(60);

  // The whole copy produces one notification, not one per field.
  copy.CopyFrom(original);

  ExpectSameValues(copy, original);
  EXPECT_TRUE(copy.IsModified());
  EXPECT_TRUE(SameTime(copy.GetLastModified(), clock.Now()));  // not the original's time
  EXPECT_EQ(listener.count, 1);
}

TEST(QelTypeLeanCopy, CopyFromAnEqualItemChangesNothingAndNotifiesNobody) {
  ReferenceClock clock;
  CQelTypeLean first(false);
  CQelTypeLean second(false);
  CountingListener listener;
  first.AddListener(&listener);
  clock.Tick(60);

  first.CopyFrom(second);

  EXPECT_FALSE(first.IsModified());
  // Both items were made at the same instant before the clock moved, and the equal copy keeps that
  // stamp.
  EXPECT_TRUE(SameTime(first.GetLastModified(), second.GetLastModified()));
  EXPECT_EQ(listener.count, 0);
}

TEST(QelTypeLeanCopy, ACopyThatChangesAValueNotifiesAlsoWhenBothTimesWereEqual) {
  ReferenceClock clock;
  CQelTypeLean target(false);
  CQelTypeLean source(false);
  // The name is set within the same second, so both times match. CopyFrom therefore cannot rely on
  // comparing times to see that a value changed.
  source.SetName(u"new");  // stamped within the same second: both items carry one time
  ASSERT_TRUE(SameTime(source.GetLastModified(), target.GetLastModified()));
  CountingListener listener;
  target.AddListener(&listener);
  clock.Tick(60);

  target.CopyFrom(source);

  EXPECT_EQ(Text(target.GetName()), u"new");
  EXPECT_TRUE(target.IsModified());
  EXPECT_TRUE(SameTime(target.GetLastModified(), clock.Now()));
  EXPECT_EQ(listener.count, 1);
}

TEST(QelTypeLeanCopy, AssignmentCopiesAndSelfAssignmentDoesNothing) {
  ReferenceClock clock;
  CQelTypeLean original(false);
  FillEveryField(original);
  original.SetModified(false);
  const FILETIME stamped = original.GetLastModified();
  CQelTypeLean copy(false);

  copy = original;
  ExpectSameValues(copy, original);

  clock.Tick(60);
  // Assigning through a reference to the item itself: after the clock has moved, nothing is
  // stamped or marked.
  CQelTypeLean& same = original;
  original = same;
  EXPECT_FALSE(original.IsModified());
  EXPECT_TRUE(SameTime(original.GetLastModified(), stamped));
}

TEST(QelTypeLeanCopy, ACloneHasTheValuesIsNotModifiedAndHasNoListeners) {
  ReferenceClock clock;
  CQelTypeLean original(false);
  FillEveryField(original);
  CountingListener listener;
  original.AddListener(&listener);
  // FillEveryField ran before the listener was added, so this is the count to compare against.
  const int heardBefore = listener.count;

  // Clone returns a new item that the caller owns; the unique_ptr deletes it.
  std::unique_ptr<CQelTypeLean> clone(original.Clone());

  ExpectSameValues(*clone, original);
  EXPECT_FALSE(clone->IsModified());
  // Changing the clone reaches neither the original's listener nor its name.
  clone->SetName(u"changed");
  EXPECT_EQ(listener.count, heardBefore);
  EXPECT_EQ(Text(original.GetName()), u"name");
}

}  // namespace
