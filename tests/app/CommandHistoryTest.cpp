// The undo ring, the composite command and what a sink makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandHistory.h"
#include "app/commands/CommandSink.h"
#include "app/commands/CompositeCommand.h"

namespace {

// Writes what happens to it into a shared journal: "x3" executed, "u3" undone, "~3" destroyed.
class JournalCommand : public CCommand {
 public:
  // With canExecute false, CanExecute answers FALSE; with refuses true, Execute journals "!n" and
  // fails. Each command appends to the journal it is given, so that vector must outlive the
  // command.
  JournalCommand(std::vector<std::string>& journal, int number, bool canExecute = true,
                 bool refuses = false)
      : journal_(journal), number_(number), canExecute_(canExecute), refuses_(refuses) {
    // Gives each command the description "Commande <n>", for example "Commande 12" for number 12,
    // which the tests read back to learn which command a history returned.
    SetDescription(std::u16string(u"Commande " + Digits(number)).c_str());
  }
  // The "~n" entry is how the tests see when a history or composite destroys a command, and that
  // it happens only once.
  ~JournalCommand() override { Note("~"); }

  BOOL Execute() override {
    if (refuses_) {
      Note("!");
      return FALSE;
    }
    Note("x");
    return TRUE;
  }
  BOOL CanExecute() override { return canExecute_; }
  BOOL Unexecute() override {
    Note("u");
    return TRUE;
  }

 private:
  // std::to_string yields only ASCII digits and a possible minus sign, so widening each char to
  // char16_t gives the same text.
  static std::u16string Digits(int number) {
    std::u16string text;
    for (char c : std::to_string(number)) text += static_cast<char16_t>(c);
    return text;
  }
  // For example, Note("x") on command 3 appends "x3".
  void Note(const char* what) { journal_.push_back(what + std::to_string(number_)); }

  std::vector<std::string>& journal_;
  int number_;
  bool canExecute_;
  bool refuses_;
};

// The sink's rule: check, execute, record; a refused command is dropped.
class RecordingSink : public CCommandSink {
 public:
  explicit RecordingSink(CCommandHistory& history) : history_(history) {}
  // The checks run in order: null, then CanExecute, then Execute. On any failure the unique_ptr
  // goes out of scope here and destroys the command, so only a command that executed reaches the
  // history.
  BOOL ExecuteCommand(std::unique_ptr<CCommand> command) override {
    if (!command || !command->CanExecute() || !command->Execute()) {
      return FALSE;
    }
    history_.Add(std::move(command));
    return TRUE;
  }

 private:
  CCommandHistory& history_;
};

std::u16string Text(const CStringLean& text) { return text.GetBuffer(); }

class CommandHistoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<CCommand> Make(int number) {
    return std::make_unique<JournalCommand>(journal_, number);
  }
  // Adds first through last inclusive, so Record(h, 1, 5) adds five commands.
  void Record(CCommandHistory& history, int first, int last) {
    for (int number = first; number <= last; ++number) history.Add(Make(number));
  }
  bool Journalled(const std::string& entry) const {
    return std::find(journal_.begin(), journal_.end(), entry) != journal_.end();
  }

  std::vector<std::string> journal_;
};

TEST_F(CommandHistoryTest, EmptyHistoryOffersNothing) {
  // GetCount reports the capacity given to the constructor, not the number stored.
  CCommandHistory history(200);
  EXPECT_EQ(history.GetCount(), 200);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  // The argument FALSE takes the step and moves the cursor, while TRUE only peeks. On an empty
  // history both directions answer nullptr.
  EXPECT_EQ(history.TakeUndo(FALSE), nullptr);
  EXPECT_EQ(history.TakeRedo(FALSE), nullptr);
}

// With 201 commands in a capacity of 200, only the oldest one, command 1, is destroyed.
TEST_F(CommandHistoryTest, TheNewest200OfA201AreKept) {
  CCommandHistory history(200);
  Record(history, 1, 201);
  EXPECT_TRUE(Journalled("~1"));
  EXPECT_FALSE(Journalled("~2"));
  EXPECT_EQ(history.GetUndoCount(), 200);

  int undone = 0;
  // Undoes until nullptr. The first command taken is the newest, 201, and the 200th is the oldest
  // kept, 2.
  for (CCommand* command; (command = history.TakeUndo(FALSE)) != nullptr; ++undone) {
    if (undone == 0) {
      EXPECT_EQ(Text(command->GetDescription()), u"Commande 201");
    }
    if (undone == 199) {
      EXPECT_EQ(Text(command->GetDescription()), u"Commande 2");
    }
  }
  EXPECT_EQ(undone, 200);
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(Text(history.TakeRedo(TRUE)->GetDescription()), u"Commande 2");
}

TEST_F(CommandHistoryTest, TheRingWrapsManyTimesInOrder) {
  // Ten commands in a capacity of three leave 8, 9 and 10, after the ring has wrapped several
  // times.
  CCommandHistory history(3);
  Record(history, 1, 10);
  for (const char16_t* expected : {u"Commande 10", u"Commande 9", u"Commande 8"}) {
    EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), expected);
  }
  EXPECT_FALSE(history.CanUndo());
  for (const char16_t* expected : {u"Commande 8", u"Commande 9", u"Commande 10"}) {
    EXPECT_EQ(Text(history.TakeRedo(FALSE)->GetDescription()), expected);
  }
  EXPECT_FALSE(history.CanRedo());
  history.TakeUndo(FALSE);
  // The undone 10 is the redo tail, so adding 11 destroys it. The undo order then goes 11, 9.
  history.Add(Make(11));  // drops 10, the redo tail
  EXPECT_TRUE(Journalled("~10"));
  EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), u"Commande 11");
  EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), u"Commande 9");
}

TEST_F(CommandHistoryTest, ACommandAfterThreeUndosDropsTheRedoTail) {
  CCommandHistory history(200);
  Record(history, 1, 5);
  for (int i = 0; i < 3; ++i) history.TakeUndo(FALSE);
  EXPECT_TRUE(history.CanRedo());

  // After 1..5 with three undone, 3, 4 and 5 are redoable. Adding 6 destroys them and leaves 1, 2
  // and 6 stored.
  history.Add(Make(6));
  EXPECT_TRUE(Journalled("~3") && Journalled("~4") && Journalled("~5"));
  EXPECT_FALSE(Journalled("~2"));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetStoredCount(), 3);
  EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), u"Commande 6");
  EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), u"Commande 2");
}

TEST_F(CommandHistoryTest, UndoingEverythingThenRecordingStartsAfresh) {
  CCommandHistory history(4);
  // In a capacity of four, commands 1 and 2 are destroyed as 5 and 6 arrive.
  Record(history, 1, 6);  // 3..6 kept, the ring has wrapped
  while (history.TakeUndo(FALSE) != nullptr) {
  }
  // Everything is on the redo side, so this add destroys all four kept commands and leaves one
  // stored.
  history.Add(Make(7));
  EXPECT_EQ(history.GetStoredCount(), 1);
  EXPECT_EQ(Text(history.TakeUndo(TRUE)->GetDescription()), u"Commande 7");
  for (const char* gone : {"~3", "~4", "~5", "~6"}) EXPECT_TRUE(Journalled(gone)) << gone;
}

TEST_F(CommandHistoryTest, PeekingMovesNothing) {
  CCommandHistory history(200);
  Record(history, 1, 3);
  history.TakeUndo(FALSE);
  // Peeking twice in each direction returns the same pointers and leaves both counts unchanged.
  CCommand* undo = history.TakeUndo(TRUE);
  CCommand* redo = history.TakeRedo(TRUE);
  EXPECT_EQ(history.TakeUndo(TRUE), undo);
  EXPECT_EQ(history.TakeRedo(TRUE), redo);
  EXPECT_EQ(Text(undo->GetDescription()), u"Commande 2");
  EXPECT_EQ(Text(redo->GetDescription()), u"Commande 3");
  EXPECT_EQ(history.GetUndoCount(), 2);
  EXPECT_EQ(history.GetStoredCount(), 3);
}

TEST_F(CommandHistoryTest, ARefusedUndoPutsTheCursorBackWithTheOppositeCall) {
  CCommandHistory history(200);
  Record(history, 1, 2);
  CCommand* taken = history.TakeUndo(FALSE);
  // The opposite call undoes the cursor move of the take before it. This is how a caller recovers
  // when the command refuses to undo.
  history.TakeRedo(FALSE);  // the command refused: as if nothing happened
  EXPECT_EQ(history.TakeUndo(TRUE), taken);
  EXPECT_FALSE(history.CanRedo());
}

// A step that can never be taken goes with the steps behind it; the others stay, also in a ring
// that has wrapped, and recording goes on from there.
TEST_F(CommandHistoryTest, DiscardingDropsOneSideOfTheCursor) {
  {
    CCommandHistory history(4);
    Record(history, 1, 6);  // 3..6 kept
    history.TakeUndo(FALSE);  // 6 redoable
    // This call destroys 3, 4 and 5, which are behind the cursor. Command 6 stays redoable and can
    // still be redone and undone.
    history.DiscardUndoable();
    for (const char* gone : {"~3", "~4", "~5"}) EXPECT_TRUE(Journalled(gone)) << gone;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Text(history.TakeRedo(FALSE)->GetDescription()), u"Commande 6");
    EXPECT_EQ(Text(history.TakeUndo(FALSE)->GetDescription()), u"Commande 6");
    // Only 6 is stored and it is redoable, so adding 7 destroys it.
    history.Add(Make(7));  // drops 6, the redo tail
    EXPECT_TRUE(Journalled("~6"));
    EXPECT_EQ(history.GetStoredCount(), 1);
    EXPECT_EQ(Text(history.TakeUndo(TRUE)->GetDescription()), u"Commande 7");
  }
  journal_.clear();
  {
    CCommandHistory history(4);
    Record(history, 1, 6);
    history.TakeUndo(FALSE);
    history.TakeUndo(FALSE);  // 5 and 6 redoable
    // This call destroys 5 and 6. Commands 3 and 4 stay undoable, with 4 as the next undo.
    history.DiscardRedoable();
    EXPECT_TRUE(Journalled("~5") && Journalled("~6"));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(Text(history.TakeUndo(TRUE)->GetDescription()), u"Commande 4");
    history.DiscardUndoable();  // nothing redoable left: empty
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetStoredCount(), 0);
    // Five commands into a capacity of four destroy 8 and leave four undoable.
    Record(history, 8, 12);
    EXPECT_EQ(history.GetUndoCount(), 4);
  }
  // The journal was cleared after the first block. That leaves 1..6 of the second recording and
  // 8..12, each destroyed once: 6 + 5.
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [](const std::string& e) { return e[0] == '~'; }),
            6 + 5);
}

TEST_F(CommandHistoryTest, ClearAndDestructionDestroyEveryStoredCommandOnce) {
  {
    CCommandHistory history(3);
    Record(history, 1, 5);
    history.TakeUndo(FALSE);
    // Clear destroys 3, 4 and 5, including the undone 5. Commands 1 and 2 had already gone while
    // recording.
    history.Clear(TRUE);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    for (const char* gone : {"~1", "~2", "~3", "~4", "~5"}) EXPECT_TRUE(Journalled(gone));
    Record(history, 6, 7);
  }
  EXPECT_TRUE(Journalled("~6") && Journalled("~7"));
  // Seven distinct commands and seven destructions means none was destroyed twice.
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [](const std::string& e) { return e[0] == '~'; }),
            7);
}

TEST_F(CommandHistoryTest, CompositeDescriptions) {
  struct Case {
    const char16_t* own;
    int children;
    const char16_t* shown;
  };
  // With no description of its own, a composite shows its only child's description, or empty for
  // zero or several children. A description of its own always wins.
  for (const Case& c : std::vector<Case>{{u"", 1, u"Commande 1"},
                                         {u"", 2, u""},
                                         {u"", 0, u""},
                                         {u"Split", 1, u"Split"},
                                         {u"Split", 4, u"Split"}}) {
    CCompositeCommand composite(CStringLean(c.own));
    for (int number = 1; number <= c.children; ++number) composite.Add(Make(number));
    EXPECT_EQ(Text(composite.GetDescription()), c.shown) << c.children;
  }
}

TEST_F(CommandHistoryTest, CompositeRunsInOrderUndoesInReverseAndAddsAtFront) {
  CCompositeCommand composite(CStringLean(u"Split"));
  composite.Add(Make(2));
  composite.Add(Make(3));
  // The second argument true puts command 1 before 2 and 3. Execute then runs 1, 2, 3, and
  // Unexecute runs 3, 2, 1.
  composite.Add(Make(1), true);
  ASSERT_EQ(composite.GetCommands().size(), 3u);
  EXPECT_TRUE(composite.Execute());
  EXPECT_TRUE(composite.Unexecute());
  EXPECT_EQ(journal_, (std::vector<std::string>{"x1", "x2", "x3", "u3", "u2", "u1"}));
}

TEST_F(CommandHistoryTest, TheSinkRefusesACompositeWithAChildThatCannotExecute) {
  CCommandHistory history(200);
  RecordingSink sink(history);
  auto composite = std::make_unique<CCompositeCommand>(CStringLean(u"Split"));
  composite->Add(Make(1));
  composite->Add(std::make_unique<JournalCommand>(journal_, 2, /*canExecute=*/false));
  composite->Add(Make(3));

  // One child that cannot execute makes the whole composite fail CanExecute. No child runs, and
  // the dropped composite destroys its children in order.
  EXPECT_FALSE(sink.ExecuteCommand(std::move(composite)));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(journal_, (std::vector<std::string>{"~1", "~2", "~3"}));  // none ran
}

TEST_F(CommandHistoryTest, ACompositeWhoseChildRefusesTakesBackTheChildrenBefore) {
  CCommandHistory history(200);
  RecordingSink sink(history);
  auto composite = std::make_unique<CCompositeCommand>(CStringLean(u"Split"));
  composite->Add(Make(1));
  composite->Add(Make(2));
  composite->Add(std::make_unique<JournalCommand>(journal_, 3, true, /*refuses=*/true));

  // Command 3 refuses, so the composite undoes 2 then 1 before reporting failure. The sink then
  // drops it, destroying all three.
  EXPECT_FALSE(sink.ExecuteCommand(std::move(composite)));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(journal_, (std::vector<std::string>{"x1", "x2", "!3", "u2", "u1", "~1", "~2", "~3"}));
}

}  // namespace
