#include "NewActivityPace.h"

#include <chrono>

#include "VirtualDisplay.h"

namespace qel::test {

namespace {

constexpr char kAddLeft[] = "[leave] CQelDevDoc::AddJob";
// Where a line of the log ("2026-12-17 15:14:53.120 [leave] …") gives the second of the minute.
constexpr qsizetype kSecondAt = 17;

// The second of the minute now. The seconds alone: the log writes the program's local time, and
// a second turns over at the same moment in every time zone.
int SecondOfTheMinute() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count() % 60);
}

}  // namespace

void NewActivityPace::Started() { lastAttempt_ = SecondOfTheMinute(); }

testing::AssertionResult NewActivityPace::WaitUntilItTakesANewActivity(int attempts) {
  if (attempts > 0) {
    int last = -1;
    const bool told = program_.WaitForLog([&](const QByteArray& log) {
      int found = 0;
      for (const QByteArray& line : log.split('\n')) {
        if (line.endsWith(kAddLeft)) {
          ++found;
          last = line.mid(kSecondAt, 2).toInt();
        }
      }
      return found >= attempts;
    });
    if (!told) {
      return testing::AssertionFailure() << "the log tells of fewer than " << attempts << " attempts to add";
    }
    lastAttempt_ = last;
  }
  // Comparing the second of the minute alone, a test held up for a whole minute waits one second
  // more than it needs to.
  if (!WaitUntil([&] { return SecondOfTheMinute() != lastAttempt_; })) {
    return testing::AssertionFailure() << "the clock stayed in the second of the last attempt";
  }
  return testing::AssertionSuccess();
}

}  // namespace qel::test
