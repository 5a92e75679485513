#pragma once
// The pace at which the built program takes new activities: only in a later whole second than its
// last attempt to add one, its start counting as one. A test that asks for new activities one
// after another through the program's windows waits for that second before each. It reads the
// attempts in the program's log (CQelDevDoc::AddJob stamps its attempt just before it leaves),
// never guesses them with a sleep: a busy machine may hold the program up past any sleep, between
// the test's key and the program's reading of it.

#include <gtest/gtest.h>

#include "InstalledProgram.h"

namespace qel::test {

class NewActivityPace {
 public:
  // The program logs its method exits (InstalledProgram::LogEverything before its start) when a
  // test counts attempts to add.
  explicit NewActivityPace(const InstalledProgram& program) : program_(program) {}

  // The program's main window was seen: its start, which came before, is its last attempt.
  void Started();

  // Until the program takes a new activity: the log tells of `attempts` attempts to add since it
  // began (a resume that fills a pause makes two; 0 for none since the start), and the clock has
  // left the second of the last of them. A failure when the log does not tell of them in time.
  testing::AssertionResult WaitUntilItTakesANewActivity(int attempts);

 private:
  const InstalledProgram& program_;
  int lastAttempt_ = -1;  // the second of the minute of the last attempt
};

}  // namespace qel::test
