#pragma once
// The font database made ready on a thread of its own while the program starts: reading the
// system's font configuration takes several milliseconds, which the first window that shows a text
// would otherwise wait for at the start. Qt's font database may be used from any thread.

#include <thread>

namespace qel {

class FontDatabaseWarmUp {
 public:
  // Starts at once; the application object must exist and outlive this one.
  FontDatabaseWarmUp();
  // Waits until the warm-up has ended.
  ~FontDatabaseWarmUp() = default;
  FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
  FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

 private:
  std::jthread worker_;
};

}  // namespace qel
