// The reference-data commands on a real reference-data database, and without one (the reload's
// commands): items added, modified and deleted, the ordered exceptions of an hourly rate, undo
// and redo, and what the database holds after every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CreateHourlyRateExceptionCommand.h"
#include "app/commands/DeleteHourlyRateExceptionCommand.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/ModifyHourlyRateExceptionCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/commands/MoveHourlyRateExceptionCommand.h"
#include "support/TempDataFolder.h"

namespace {

using Names = std::vector<std::u16string>;

constexpr UINT kCreatePerson = 65090;  // "Créer une personne"
constexpr UINT kModifyPerson = 65094;
constexpr UINT kDeletePerson = 65091;

// Converts a CStringLean to std::u16string through GetBuffer, so EXPECT_EQ can compare and print
// names and comments.
std::u16string Text(const CStringLean& text) { return text.GetBuffer(); }

// Collects the names in list order, index 0 first; an empty list gives an empty vector, so every
// comparison against it is order-sensitive.
Names NamesOf(const CQelTypeListLean& list) {
  Names names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(Text(list.GetAt(i)->GetName()));
  return names;
}

// The comments of the exceptions, in list order: they name them in these tests.
Names CommentsOf(CQelTypeListLean& exceptions) {
  Names comments;
  for (int i = 0; i < exceptions.GetCount(); ++i) {
    comments.push_back(Text(exceptions.GetAt(i)->GetComment()));
  }
  return comments;
}

// Each test gets a fresh temporary folder, an opened database, two in-memory lists (persons_ and
// rates_) that the commands edit, and a sink that executes the commands and keeps their undo and
// redo history.
class QelTypeCommandTest : public ::testing::Test {
 protected:
  // Opens the database before each test body; tests that close it with CloseDatabase reopen it
  // themselves through OpenIfClosed.
  QelTypeCommandTest() { database_.OpenIfClosed(true); }

  // What the database holds: the names of its items (in creation order).
  Names StoredNames() {
    // Reads into a fresh list, so the result comes from the store and never from persons_ or
    // rates_.
    CQelTypeListLean stored(true, 100);
    database_.Read(&stored, true);
    return NamesOf(stored);
  }
  // The exceptions of the stored rate with that id, by comment.
  Names StoredExceptions(const CStringLean& rateId) {
    CQelTypeListLean stored(true, 100);
    database_.Read(&stored, true);
    // FindById returns the base type; a missing id, or an item that is not a rate, yields the "(no
    // rate)" entry, so the comparison fails visibly instead of dereferencing null.
    auto* rate = dynamic_cast<CHourlyRateLean*>(stored.FindById(rateId));
    return rate ? CommentsOf(*rate->GetExceptions()) : Names{u"(no rate)"};
  }

  std::unique_ptr<CPersonLean> NewPerson(const char16_t* name) {
    auto person = std::make_unique<CPersonLean>(true);
    // Only the first name is set, yet NamesOf reads GetName; the expectations below rely on a
    // person's name being its first name.
    person->SetFirstName(CStringLean(name));
    return person;
  }

  BOOL AddPerson(const char16_t* name, CQelTypeDatabase* database, BOOL update = TRUE) {
    // The new person is released to the command as a raw pointer; update is forwarded as the last
    // argument, and with FALSE the add changes only the list (see
    // AMergedChangeIsNotWrittenButItsUndoAndRedoAre).
    return sink_.ExecuteCommand(std::make_unique<CAddQelTypeCommand>(
        kCreatePerson, &persons_, database, NewPerson(name).release(), TRUE, update));
  }
  BOOL RenamePerson(int index, const char16_t* name, CQelTypeDatabase* database) {
    // The command receives a renamed clone, so the listed item stays untouched until the command
    // runs, and it stays untouched if the command is refused.
    std::unique_ptr<CQelTypeLean> copy(persons_.GetAt(index)->Clone());
    copy->SetName(CStringLean(name));
    return sink_.ExecuteCommand(std::make_unique<CModifyQelTypeCommand>(
        kModifyPerson, &persons_, database, copy.release(), TRUE, TRUE));
  }
  BOOL DeletePerson(int index, CQelTypeDatabase* database) {
    // The delete identifies the item by its id; the index serves only to look that id up.
    return sink_.ExecuteCommand(std::make_unique<CDeleteQelTypeCommand>(
        kDeletePerson, &persons_, database, persons_.GetAt(index)->GetId(), TRUE));
  }

  // A stored and listed rate with exceptions whose comments are the given texts.
  CHourlyRateLean* StoreRate(const Names& comments) {
    auto rate = std::make_unique<CHourlyRateLean>(true);
    rate->SetName(CStringLean(u"Standard"));
    for (const std::u16string& comment : comments) {
      auto exception = std::make_unique<CHourlyRateExceptionLean>(true);
      exception->SetComment(CStringLean(comment.c_str()));
      // Each exception gets its owner set before it joins the rate's list, and the comments keep
      // the order given, so index i holds comments[i].
      exception->SetOwner(rate.get());
      rate->GetExceptions()->AddType(exception.release());
    }
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // pointer.
    EXPECT_NE(database_.AddQelType(rate.get(), true), 0u);
    // Clears the modified flag so that later checks of IsModified show whether a command left the
    // rate marked.
    rate->SetModified(false);
    rates_.AddType(rate.get());
    // The unique_ptr releases the rate only after rates_ lists it; the returned pointer stays
    // usable by the test.
    return rate.release();
  }
  CQelTypeLean* Exception(CHourlyRateLean* rate, int index) {
    return rate->GetExceptions()->GetAt(index);
  }

  // Declared before database_, so the temporary folder is constructed before the database and
  // destroyed after it.
  qel::test::TempDataFolder device_;
  CQelTypeDatabase database_{u"QelDevTypes"};
  CQelTypeListLean persons_{true, 100};
  CQelTypeListLean rates_{true, 100};
  qel::test::TestCommandSink sink_;
};

TEST_F(QelTypeCommandTest, ItemsAreAddedModifiedAndDeletedWithAndWithoutADatabase) {
  // Runs the same scenario twice, once writing to the database and once with a null database that
  // only the list sees.
  for (bool withDatabase : {true, false}) {
    SCOPED_TRACE(withDatabase ? "with a database" : "without a database");
    // Resets the list, the store and the history, so the second pass starts as empty as the first.
    persons_.RemoveAll(true);
    database_.DeleteAllRecords(true);
    sink_.history.Clear(TRUE);
    CQelTypeDatabase* database = withDatabase ? &database_ : nullptr;
    // The list shows the names; the database holds them too, or holds nothing.
    auto expect = [&](const Names& names) {
      EXPECT_EQ(NamesOf(persons_), names);
      Names stored = StoredNames();
      Names sorted = names;
      std::sort(stored.begin(), stored.end());
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(stored, withDatabase ? sorted : Names{});
    };

    ASSERT_TRUE(AddPerson(u"Anne", database));
    ASSERT_TRUE(AddPerson(u"Bruno", database));
    ASSERT_TRUE(AddPerson(u"Chloé", database));
    // Reads the newest undo entry, Chloé's add; the undo at the "Chloé's add" step still finds
    // that entry in the history.
    EXPECT_EQ(Text(sink_.history.TakeUndo(TRUE)->GetDescription()), u"Créer une personne");
    expect({u"Anne", u"Bruno", u"Chloé"});

    ASSERT_TRUE(RenamePerson(1, u"Bernard", database));
    expect({u"Anne", u"Bernard", u"Chloé"});
    ASSERT_TRUE(DeletePerson(0, database));
    expect({u"Bernard", u"Chloé"});

    // Undoing the delete appends the item; redo removes it again by its id.
    ASSERT_TRUE(sink_.Undo());
    expect({u"Bernard", u"Chloé", u"Anne"});
    ASSERT_TRUE(sink_.Redo());
    expect({u"Bernard", u"Chloé"});
    ASSERT_TRUE(sink_.Undo());
    ASSERT_TRUE(sink_.Undo());  // the rename
    // Undoing the rename puts Bruno back in place at index 1, with Anne still last.
    expect({u"Bruno", u"Chloé", u"Anne"});
    ASSERT_TRUE(sink_.Undo());  // Chloé's add
    expect({u"Bruno", u"Anne"});
    ASSERT_TRUE(sink_.Redo());  // the add appends again
    ASSERT_TRUE(sink_.Redo());
    // The first redo appends Chloé after Anne; the second renames Bruno to Bernard in place,
    // giving {Bernard, Anne, Chloé}.
    expect({u"Bernard", u"Anne", u"Chloé"});
  }
}

TEST_F(QelTypeCommandTest, AMergedChangeIsNotWrittenButItsUndoAndRedoAre) {
  // With update FALSE the add changes only the list; the store stays empty until the redo writes
  // the record.
  ASSERT_TRUE(AddPerson(u"Anne", &database_, FALSE));
  EXPECT_EQ(NamesOf(persons_), Names{u"Anne"});
  EXPECT_EQ(StoredNames(), Names{});
  ASSERT_TRUE(sink_.Undo());
  EXPECT_EQ(NamesOf(persons_), Names{});
  ASSERT_TRUE(sink_.Redo());
  EXPECT_EQ(StoredNames(), Names{u"Anne"});
}

TEST_F(QelTypeCommandTest, AModifyThatChangesNothingWritesNothing) {
  ASSERT_TRUE(AddPerson(u"Anne", &database_));
  // Renaming Anne to Anne leaves the item as it was, so the command writes no record.
  ASSERT_TRUE(RenamePerson(0, u"Anne", &database_));
  // A rewrite would have marked the stored record "changed during sync" (position 2).
  CQelTypeListLean stored(true, 100);
  database_.Read(&stored, true);
  ASSERT_EQ(stored.GetCount(), 1);
  EXPECT_EQ(stored.GetAt(0)->GetFlags()[2], u'0');
}

TEST_F(QelTypeCommandTest, AnItemThatIsNotListedRefusesTheCommand) {
  ASSERT_TRUE(AddPerson(u"Anne", &database_));
  ASSERT_TRUE(DeletePerson(0, &database_));
  // Redoing the add, or undoing the delete, would list the id twice.
  ASSERT_TRUE(sink_.Undo());
  auto again = std::make_unique<CAddQelTypeCommand>(kCreatePerson, &persons_, &database_,
                                                    persons_.GetAt(0), FALSE, TRUE);
  EXPECT_FALSE(sink_.ExecuteCommand(std::move(again)));
  EXPECT_EQ(NamesOf(persons_), Names{u"Anne"});
  // A delete of an id no longer listed.
  persons_.RemoveAll(true);
  EXPECT_FALSE(sink_.Redo());
  EXPECT_EQ(StoredNames(), Names{u"Anne"});
}

TEST_F(QelTypeCommandTest, AnItemWhoseRecordCannotBeWrittenStaysAsItWas) {
  ASSERT_TRUE(AddPerson(u"Anne", &database_));
  ASSERT_TRUE(AddPerson(u"Bruno", &database_));
  const FILETIME modified = persons_.GetAt(1)->GetLastModified();
  // With the database closed every write fails, so each command below is refused.
  database_.CloseDatabase();

  EXPECT_FALSE(AddPerson(u"Chloé", &database_));
  EXPECT_FALSE(RenamePerson(1, u"Bernard", &database_));
  EXPECT_FALSE(DeletePerson(0, &database_));
  EXPECT_EQ(NamesOf(persons_), (Names{u"Anne", u"Bruno"}));
  // A refused rename leaves Bruno neither marked modified nor re-stamped.
  EXPECT_FALSE(persons_.GetAt(1)->IsModified());
  const FILETIME after = persons_.GetAt(1)->GetLastModified();
  EXPECT_EQ(CompareFileTime(&modified, &after), 0);
  EXPECT_FALSE(sink_.Undo());  // Bruno's add cannot delete its record
  EXPECT_EQ(NamesOf(persons_), (Names{u"Anne", u"Bruno"}));
  // The refused undo keeps both adds in the history.
  EXPECT_EQ(sink_.history.GetUndoCount(), 2);

  // Once reopened, the store still holds exactly the two records written before the close.
  ASSERT_TRUE(database_.OpenIfClosed(false));
  EXPECT_EQ(StoredNames(), (Names{u"Anne", u"Bruno"}));
}

TEST_F(QelTypeCommandTest, UndoingTheDeleteOfAnExceptionPutsItBackInItsPlace) {
  CHourlyRateLean* rate = StoreRate({u"E1", u"E2", u"E3"});
  const CStringLean rateId = rate->GetId();
  // Deletes the middle exception, E2, by its id.
  ASSERT_TRUE(sink_.ExecuteCommand(std::make_unique<CDeleteHourlyRateExceptionCommand>(
      &rates_, rateId, &database_, Exception(rate, 1)->GetId(), TRUE)));
  EXPECT_EQ(Text(sink_.history.TakeUndo(TRUE)->GetDescription()), u"Supprimer une exception");
  EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E1", u"E3"}));
  EXPECT_EQ(StoredExceptions(rateId), (Names{u"E1", u"E3"}));

  ASSERT_TRUE(sink_.Undo());
  // Unlike the undo of a person delete, which appends, this undo puts E2 back at index 1 between
  // E1 and E3, both in the list and in the store.
  EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E1", u"E2", u"E3"}));
  EXPECT_EQ(StoredExceptions(rateId), (Names{u"E1", u"E2", u"E3"}));
  ASSERT_TRUE(sink_.Redo());
  EXPECT_EQ(StoredExceptions(rateId), (Names{u"E1", u"E3"}));
  // After the redo the rate is not left marked modified.
  EXPECT_FALSE(rate->IsModified());
}

TEST_F(QelTypeCommandTest, ExceptionsAreCreatedModifiedAndMoved) {
  CHourlyRateLean* rate = StoreRate({u"E1", u"E2", u"E3"});
  const CStringLean rateId = rate->GetId();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CCommand>()> command;
    const char16_t* description;
    Names after;
  };
  // Every case starts from {E1, E2, E3}, because each pass ends with an undo. Move down on index 0
  // swaps E1 with E2, giving {E2, E1, E3}; move up on index 2 swaps E3 with E2, giving {E1, E3,
  // E2}.
  const std::vector<Case> cases = {
      {"create",
       [&] {
         auto exception = std::make_unique<CHourlyRateExceptionLean>(true);
         exception->SetComment(CStringLean(u"E4"));
         return std::make_unique<CCreateHourlyRateExceptionCommand>(
             &rates_, rateId, &database_, exception.release(), TRUE, TRUE);
       },
       u"Créer une exception",
       {u"E1", u"E2", u"E3", u"E4"}},
      {"modify",
       [&] {
         std::unique_ptr<CQelTypeLean> copy(Exception(rate, 1)->Clone());
         copy->SetComment(CStringLean(u"E2b"));
         return std::make_unique<CModifyHourlyRateExceptionCommand>(
             &rates_, rateId, &database_, static_cast<CHourlyRateExceptionLean*>(copy.release()),
             TRUE, TRUE);
       },
       u"Modifier une exception",
       {u"E1", u"E2b", u"E3"}},
      {"move down",
       [&] {
         return std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, &database_, 0,
                                                                  FALSE, TRUE);
       },
       u"Déplacer l'exception",
       {u"E2", u"E1", u"E3"}},
      {"move up",
       [&] {
         return std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, &database_, 2,
                                                                  TRUE, TRUE);
       },
       u"Déplacer l'exception",
       {u"E1", u"E3", u"E2"}},
  };
  const Names before = {u"E1", u"E2", u"E3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the history keeps each case's undo and redo acting only on its own command.
    sink_.history.Clear(TRUE);
    std::unique_ptr<CCommand> command = c.command();
    EXPECT_EQ(Text(command->GetDescription()), c.description);
    ASSERT_TRUE(sink_.ExecuteCommand(std::move(command)));
    EXPECT_EQ(CommentsOf(*rate->GetExceptions()), c.after);
    EXPECT_EQ(StoredExceptions(rateId), c.after);
    ASSERT_TRUE(sink_.Undo());
    EXPECT_EQ(CommentsOf(*rate->GetExceptions()), before);
    EXPECT_EQ(StoredExceptions(rateId), before);
    ASSERT_TRUE(sink_.Redo());
    EXPECT_EQ(StoredExceptions(rateId), c.after);
    // The last undo restores {E1, E2, E3} for the next case.
    ASSERT_TRUE(sink_.Undo());
  }
}

TEST_F(QelTypeCommandTest, AnExceptionCommandWithNothingToDoIsRefusedAndWritesNothing) {
  CHourlyRateLean* rate = StoreRate({u"E1", u"E2"});
  const CStringLean rateId = rate->GetId();
  const FILETIME modified = rate->GetLastModified();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CCommand>()> command;
  };
  // Each case has nothing to act on: the first exception has nothing above it, the last has
  // nothing below it, index 5 lies past the two exceptions, and the ids match no exception and no
  // rate.
  const std::vector<Case> cases = {
      {"first up",
       [&] {
         return std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, &database_, 0,
                                                                  TRUE, TRUE);
       }},
      {"last down",
       [&] {
         return std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, &database_, 1,
                                                                  FALSE, TRUE);
       }},
      {"index outside",
       [&] {
         return std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, &database_, 5,
                                                                  TRUE, TRUE);
       }},
      {"unknown exception",
       [&] {
         return std::make_unique<CDeleteHourlyRateExceptionCommand>(&rates_, rateId, &database_,
                                                                    CStringLean(u"CE-none"), TRUE);
       }},
      {"unknown rate",
       [&] {
         return std::make_unique<CDeleteHourlyRateExceptionCommand>(
             &rates_, CStringLean(u"CE-none"), &database_, Exception(rate, 0)->GetId(), TRUE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal leaves the list, the modified flag and the timestamp unchanged and enters
    // nothing in the history.
    EXPECT_FALSE(sink_.ExecuteCommand(c.command()));
    EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E1", u"E2"}));
    EXPECT_FALSE(rate->IsModified());
    const FILETIME after = rate->GetLastModified();
    EXPECT_EQ(CompareFileTime(&modified, &after), 0);
    EXPECT_FALSE(sink_.history.CanUndo());
  }
}

TEST_F(QelTypeCommandTest, AnExceptionChangeWhoseRateCannotBeWrittenIsTakenBack) {
  CHourlyRateLean* rate = StoreRate({u"E1", u"E2", u"E3"});
  const CStringLean rateId = rate->GetId();
  const FILETIME modified = rate->GetLastModified();
  // Every rate write now fails, so the delete and the move are refused and the in-memory change is
  // taken back.
  database_.CloseDatabase();
  EXPECT_FALSE(sink_.ExecuteCommand(std::make_unique<CDeleteHourlyRateExceptionCommand>(
      &rates_, rateId, &database_, Exception(rate, 1)->GetId(), TRUE)));
  EXPECT_FALSE(sink_.ExecuteCommand(std::make_unique<CMoveHourlyRateExceptionCommand>(
      &rates_, rateId, &database_, 0, FALSE, TRUE)));
  EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E1", u"E2", u"E3"}));
  EXPECT_FALSE(rate->IsModified());
  const FILETIME after = rate->GetLastModified();
  EXPECT_EQ(CompareFileTime(&modified, &after), 0);
  EXPECT_FALSE(sink_.history.CanUndo());
}

TEST_F(QelTypeCommandTest, ExceptionCommandsWithoutADatabaseChangeOnlyTheList) {
  CHourlyRateLean* rate = StoreRate({u"E1", u"E2", u"E3"});
  const CStringLean rateId = rate->GetId();
  // With a null database the commands edit only the list. The delete of E1 leaves {E2, E3}; moving
  // index 0 down gives {E3, E2}.
  ASSERT_TRUE(sink_.ExecuteCommand(std::make_unique<CDeleteHourlyRateExceptionCommand>(
      &rates_, rateId, nullptr, Exception(rate, 0)->GetId(), TRUE)));
  ASSERT_TRUE(sink_.ExecuteCommand(
      std::make_unique<CMoveHourlyRateExceptionCommand>(&rates_, rateId, nullptr, 0, FALSE, TRUE)));
  EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E3", u"E2"}));
  ASSERT_TRUE(sink_.Undo());
  ASSERT_TRUE(sink_.Undo());
  // Two undos restore the list, and the store still holds the original order, since nothing was
  // ever written.
  EXPECT_EQ(CommentsOf(*rate->GetExceptions()), (Names{u"E1", u"E2", u"E3"}));
  EXPECT_EQ(StoredExceptions(rateId), (Names{u"E1", u"E2", u"E3"}));
}

}  // namespace
