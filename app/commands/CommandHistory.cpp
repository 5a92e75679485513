/*
 * Keeps the undo ring. Slots m_start, m_start+1, ... (mod capacity) hold m_storedCount commands;
 * the first m_undoCount of them are undoable, and m_head sits on the newest undoable one.
 * DestroySlot is the only place where a command is deleted.
 */
#include "app/commands/CommandHistory.h"

#include <algorithm>

// A negative capacity becomes 0, and Add then destroys every command it is given.
CCommandHistory::CCommandHistory(int capacity)
    : CPtrListLean(true, std::max(capacity, 0), std::max(capacity, 0)) {}

CCommandHistory::~CCommandHistory() { Clear(TRUE); }

// With capacity 200, slot 199 wraps to 0; PreviousSlot wraps 0 to 199, and NextSlot turns the
// empty ring's -1 into 0 for the first Add.
int CCommandHistory::NextSlot(int slot) const { return slot + 1 >= Capacity() ? 0 : slot + 1; }

int CCommandHistory::PreviousSlot(int slot) const { return slot <= 0 ? Capacity() - 1 : slot - 1; }

CCommand* CCommandHistory::CommandAt(int slot) const { return static_cast<CCommand*>(GetAt(slot)); }

void CCommandHistory::DestroySlot(int slot) {
  delete CommandAt(slot);
  SetAt(slot, nullptr, true);
}

void CCommandHistory::Add(std::unique_ptr<CCommand> command) {
  const int capacity = Capacity();
  if (capacity == 0 || !command) {
    return;  // nowhere to keep it: the command is destroyed here
  }
  // A full ring has no redo tail: the oldest command is destroyed and its slot reused, m_start
  // moves on, and the counts stay.
  if (m_undoCount == capacity) {
    DestroySlot(m_start);
    m_start = NextSlot(m_start);
  } else {
    // The redo tail is dropped first, so the new command directly follows the newest undoable one.
    DiscardRedoable();
    ++m_undoCount;
    m_storedCount = m_undoCount;
  }
  m_head = NextSlot(m_head);
  SetAt(m_head, command.release(), true);
}

CCommand* CCommandHistory::TakeUndo(BOOL peek) {
  if (m_undoCount <= 0) {
    return nullptr;
  }
  CCommand* command = CommandAt(m_head);
  if (!peek) {
    --m_undoCount;
    m_head = PreviousSlot(m_head);
  }
  return command;
}

CCommand* CCommandHistory::TakeRedo(BOOL peek) {
  if (m_undoCount >= m_storedCount) {
    return nullptr;
  }
  const int slot = NextSlot(m_head);
  CCommand* command = CommandAt(slot);
  if (!peek) {
    m_head = slot;
    ++m_undoCount;
  }
  return command;
}

void CCommandHistory::DiscardUndoable() {
  // Nothing is redoable, so this is the same as emptying the ring, which also resets the cursor.
  if (m_undoCount == m_storedCount) {
    Clear(TRUE);
    return;
  }
  // Goes from the oldest command on; with capacity 200, m_start 198 and 3 undoable, slots 198, 199
  // and 0 are destroyed and m_start becomes 1.
  for (int position = 0; position < m_undoCount; ++position) {
    DestroySlot((m_start + position) % Capacity());
  }
  m_start = (m_start + m_undoCount) % Capacity();
  m_storedCount -= m_undoCount;
  m_undoCount = 0;
  m_head = PreviousSlot(m_start);  // the first redoable command follows it
}

void CCommandHistory::DiscardRedoable() {
  for (int position = m_undoCount; position < m_storedCount; ++position) {
    DestroySlot((m_start + position) % Capacity());
  }
  m_storedCount = m_undoCount;
}

void CCommandHistory::Clear(BOOL destroy) {
  if (destroy) {
    for (int position = 0; position < m_storedCount; ++position) {
      DestroySlot((m_start + position) % Capacity());
    }
  }
  m_head = -1;
  m_start = 0;
  m_storedCount = 0;
  m_undoCount = 0;
}
