#pragma once
// A file-system layer under SQLite that stops the process (SIGSTOP) before its n-th write or
// sync of the object store's files (the store, its log and its journal), for its parent to kill
// it there. It counts the writes from the last Install on, also when it stops at none, so that a
// dry run tells how many writes a piece of work makes.
//
// Install it before the process opens the store: SQLite's connections keep the layer they were
// opened with.

namespace qel::test {

class StopAtWrite {
 public:
  StopAtWrite() = delete;

  // Makes the layer SQLite's default (the first time) and counts from zero again; the process
  // stops before write number stopAt (0: never).
  static void Install(int stopAt);
  // The writes and syncs counted since the last Install.
  static int Writes();
};

}  // namespace qel::test
