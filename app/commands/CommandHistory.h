#pragma once
// The undo history: a ring of a fixed number of slots (200 in the document) holding the newest
// executed commands, undoable and redoable together. The history owns its commands and alone
// decides when one is destroyed: when recording after an undo drops the redo tail, when a full
// ring drops its oldest command, on Clear and on destruction.
//
// The caller of TakeUndo calls Unexecute on the command it receives, the caller of TakeRedo calls
// Execute. A command that refuses (answers FALSE) changed nothing; the caller then puts the cursor
// back with the opposite call: TakeRedo(FALSE) after a refused undo, TakeUndo(FALSE) after a
// refused redo. A step that can never be taken is dropped with the steps behind it
// (DiscardUndoable, DiscardRedoable), so that the history never stays stuck on it.

#include <memory>

#include "QelCommon/PtrListLean.h"
#include "app/commands/Command.h"
#include "wince/WinCETypes.h"

class CCommandHistory : public CPtrListLean {
 public:
  // An empty ring of `capacity` slots, all null.
  explicit CCommandHistory(int capacity);
  // Clear(TRUE).
  ~CCommandHistory() override;

  BOOL CanUndo() const { return m_undoCount > 0; }
  BOOL CanRedo() const { return m_undoCount < m_storedCount; }

  // Records an executed command: drops the redo tail, or the oldest command when every slot
  // holds an undoable one, and stores the command after the newest.
  void Add(std::unique_ptr<CCommand> command);
  // The command that undo acts on, or null; unless peek, the cursor moves one step back.
  CCommand* TakeUndo(BOOL peek);
  // The command that redo acts on, or null; unless peek, the cursor moves one step on.
  CCommand* TakeRedo(BOOL peek);
  // Destroys every command that undo could reach; the redoable ones stay.
  void DiscardUndoable();
  // Destroys every command that redo could reach; the undoable ones stay.
  void DiscardRedoable();
  // Forgets every command, destroying them with destroy set.
  void Clear(BOOL destroy);

  int GetUndoCount() const { return m_undoCount; }
  int GetStoredCount() const { return m_storedCount; }

 private:
  // The slots belong to the history; the list never deletes anything, and commands go in
  // only through Add(std::unique_ptr).
  using CPtrListLean::Add;

  int Capacity() const { return GetCapacity(); }
  int NextSlot(int slot) const;
  int PreviousSlot(int slot) const;
  CCommand* CommandAt(int slot) const;
  void DestroySlot(int slot);

  int m_head = -1;        // slot of the newest executed command
  int m_start = 0;        // slot of the oldest stored command
  int m_storedCount = 0;  // undoable and redoable commands
  int m_undoCount = 0;    // the cursor: commands that can be undone
};
