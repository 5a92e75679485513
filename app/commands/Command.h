#pragma once
// The undoable command. A window or dialog that wants a change builds a command and hands it to
// a command sink, which checks it (CanExecute), runs it (Execute) and records it for undo. The
// command alternates between executed and undone: Execute, Unexecute, Execute (redo), ...
//
// The update-database flag decides whether the first Execute also writes the database: the
// reloads merge stored changes with it clear, so that they are not written back. Every Execute
// sets it when it ends, so a redo always writes; Unexecute writes whenever the command has a
// database. A command answers FALSE when it refused to act; it then changed nothing.

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CCommand {
 public:
  CCommand() = default;
  CCommand(const CCommand&) = delete;
  CCommand& operator=(const CCommand&) = delete;

  virtual BOOL Execute() = 0;
  virtual BOOL CanExecute() { return TRUE; }
  virtual BOOL Unexecute() = 0;
  virtual BOOL CanUnexecute() { return TRUE; }
  // Every command is undoable; nothing asks.
  virtual BOOL IsUndoable() { return TRUE; }
  // Replaces the description (shown after the undo and redo captions) with a copy of the text.
  virtual void SetDescription(LPCWSTR description);
  virtual const CStringLean& GetDescription();
  virtual ~CCommand() = default;

  BOOL GetUpdateDatabase() const { return m_bUpdateDatabase; }

 protected:
  // Each concrete constructor sets it to what its caller gives.
  BOOL m_bUpdateDatabase = TRUE;

 private:
  CStringLean m_description{u""};
};
