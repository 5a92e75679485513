#pragma once
// The undoable command. A window or dialog that wants a change builds a command and hands it to
// a command sink, which checks it (CanExecute), runs it (Execute) and records it for undo. The
// command alternates between executed and undone: Execute, Unexecute, Execute (redo), ...
//
// The update-database flag decides whether the first Execute also writes the database: the
// reloads merge stored changes with it clear, so that they are not written back. Every Execute
// sets it when it ends, so a redo always writes; Unexecute writes whenever the command has a
// database. A command answers FALSE when it refused to act; it then changed nothing.
//
// A command that writes several records writes them in one transaction of the store
// (qel::ObjectStoreTransaction): the store keeps all of them or none. When any of them fails,
// or the store refuses the whole, the command takes its change back in its lists and answers
// FALSE, so that the lists show what is stored.

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

namespace qel {
class ObjectStoreTransaction;
}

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

  // While one lives on this thread, commands change their lists only and write nothing: the
  // parts of a change whose store transaction failed are taken back this way, the store
  // already holding what it held before the change.
  class ListsOnly {
   public:
    ListsOnly();
    ~ListsOnly();
    ListsOnly(const ListsOnly&) = delete;
    ListsOnly& operator=(const ListsOnly&) = delete;

   private:
    bool outer_;
  };
  // False while a ListsOnly lives.
  static bool WritesStore();

 protected:
  // Commits the command's transaction; a refusal is logged under `method`. True when stored.
  static bool CommitStore(qel::ObjectStoreTransaction& transaction, const char* method);

  // Each concrete constructor sets it to what its caller gives.
  BOOL m_bUpdateDatabase = TRUE;

 private:
  CStringLean m_description{u""};
};
