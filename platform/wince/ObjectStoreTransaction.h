#pragma once
// A change of several records that the store keeps whole or not at all. Every record write and
// delete that this thread makes through any database of the store, from the construction of the
// outermost ObjectStoreTransaction to its Commit, belongs to one transaction of the store: Commit
// makes all of them durable at once; a transaction ended without Commit (or whose Commit failed)
// takes all of them back, also after a kill, which leaves nothing of it in the file.
//
// The store's write lock is taken at the first write, not at the construction, so that a caller
// takes its database's named mutex before the store's lock, as every single write does; a
// database mutex taken while the transaction is open is kept until it ends (HoldUntilEnd).
//
// Transactions nest: an inner one is part of the outermost one. Its Commit answers whether the
// whole can still be committed; an inner transaction ended without Commit makes the outermost
// one fail, so that a change never stores only some of its parts. A write under a transaction
// that the file system refused makes the whole fail; a write under a transaction whose store
// transaction SQLite gave up fails instead of being stored on its own. Other failed writes (a
// record that is gone, a value too long) leave the decision to the caller.

#include <functional>
#include <memory>

#include "wince/WinCETypes.h"

namespace qel {

class ObjectStoreConnection;

class ObjectStoreTransaction {
 public:
  ObjectStoreTransaction();
  ~ObjectStoreTransaction();
  ObjectStoreTransaction(const ObjectStoreTransaction&) = delete;
  ObjectStoreTransaction& operator=(const ObjectStoreTransaction&) = delete;

  // The outermost transaction stores every write made under it, durably when it returns; an
  // inner one leaves that to the outermost. FALSE, with GetLastError, when a part failed or the
  // store refused the commit: nothing of the transaction is stored then. Once per object.
  BOOL Commit();

  // True while a transaction is open on this thread.
  static bool IsOpen();
  // Runs `release` when the outermost transaction ends (after its commit or rollback); at once
  // when none is open.
  static void HoldUntilEnd(std::function<void()> release);

  // For the store: called before a write on `connection` that is not inside a transaction of
  // the store already. Under an open ObjectStoreTransaction it begins the store transaction of
  // the whole (the first time) and answers true: the write is then a part of it. Throws
  // StoreFailure when the whole can no longer be stored.
  static bool JoinWrite(ObjectStoreConnection& connection);
  // For the store: a write that the file system refused (a full disk, an I/O error, a store
  // held too long) makes the whole fail, with that error.
  static void NoteRefusedWrite(DWORD error);

 private:
  struct Scope;
  // The scope of this thread's outermost transaction, null when none is open.
  static std::unique_ptr<Scope>& ThreadScope();
  // Commits (when asked and every part succeeded) or rolls back, then runs what was held until
  // the end: the error, ERROR_SUCCESS when committed.
  DWORD EndOutermost(bool commit);

  bool outermost_;
  bool ended_ = false;
};

// A test seam of the store: called before every record write, record delete and commit of a
// write transaction of this process; a non-zero SQLite result code (SQLITE_FULL, SQLITE_IOERR)
// makes that step fail as if SQLite had answered it. An empty function removes it.
enum class StoreWriteStep { kWriteRecord, kDeleteRecord, kCommit };
void SetStoreWriteFaultForTest(std::function<int(StoreWriteStep)> fault);
// Throws the injected failure, if any, for the step.
void InjectStoreWriteFault(StoreWriteStep step);

}  // namespace qel
