// The mark that lets a start skip reading every page of the store holds only for the file exactly
// as it was marked: any change of its bytes, its place or its write-ahead log takes it away.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/SoundFileMark.h"

namespace {

namespace fs = std::filesystem;

// Binary mode writes the bytes unchanged; trunc replaces the file and app appends to it.
void WriteBytes(const fs::path& file, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(file, std::ios::binary | mode) << bytes;
}

// Sets the file's modification time to its present one plus `nanoseconds`.
void ShiftModificationTime(const fs::path& file, long nanoseconds) {
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The access time is passed back unchanged, so only the modification time moves.
  timespec times[2] = {info.st_atim, info.st_mtim};
  times[1].tv_nsec += nanoseconds;
  // The carry keeps tv_nsec below one second, as utimensat requires: 999999999 plus 1 becomes 0
  // with the seconds raised by one.
  if (times[1].tv_nsec >= 1000000000L) {
    times[1].tv_nsec -= 1000000000L;
    ++times[1].tv_sec;
  }
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// One change made to a freshly marked file, and whether the mark should still hold afterwards.
struct Change {
  const char* what;
  std::function<void(const fs::path& file)> make;
  bool holds;
};

TEST(SoundFileMark, HoldsOnlyForTheFileAsItWasMarked) {
  const std::vector<Change> changes = {
      {"nothing", [](const fs::path&) {}, true},
      {"an empty write-ahead log", [](const fs::path& file) { WriteBytes(file.string() + "-wal", ""); }, true},
      {"a write-ahead log with writes", [](const fs::path& file) { WriteBytes(file.string() + "-wal", "frames"); },
       false},
      {"a byte added", [](const fs::path& file) { WriteBytes(file, "x", std::ios::app); }, false},
      {"the same size written a moment later",
       [](const fs::path& file) {
         WriteBytes(file, std::string(4096, 'b'));
         // The shift makes the new time differ from the marked one even if the rewrite lands on
         // the same clock tick.
         ShiftModificationTime(file, 1);
       },
       false},
      {"a copy with the same bytes and times put in its place",
       [](const fs::path& file) {
         const fs::path copy = file.string() + ".copy";
         fs::copy_file(file, copy);
         fs::last_write_time(copy, fs::last_write_time(file));
         // The rename puts a different file in place with equal bytes and time, so only its
         // identity on disk differs.
         fs::rename(copy, file);
       },
       false},
      {"a mark of other text", [](const fs::path& file) { WriteBytes(qel::SoundFileMark::MarkFile(file), "1 2 3\n"); },
       false},
      {"the mark taken away", [](const fs::path& file) { qel::SoundFileMark::Remove(file); }, false},
      {"the file gone", [](const fs::path& file) { fs::remove(file); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each change gets its own folder and a newly written and marked file, so no change sees
    // another's.
    qel::test::TempDataFolder folder;
    const fs::path file = folder.Path() / "objectstore.sqlite3";
    WriteBytes(file, std::string(4096, 'a'));
    qel::SoundFileMark::Make(file);
    change.make(file);
    EXPECT_EQ(qel::SoundFileMark::Holds(file), change.holds);
  }
}

TEST(SoundFileMark, IsPrivateAndNeverMadeForAFileWithWritesInItsLog) {
  qel::test::TempDataFolder folder;
  const fs::path file = folder.Path() / "objectstore.sqlite3";
  WriteBytes(file, std::string(4096, 'a'));
  qel::SoundFileMark::Make(file);
  ASSERT_TRUE(fs::exists(qel::SoundFileMark::MarkFile(file)));
  // The mark file allows only owner read and write.
  EXPECT_EQ(fs::status(qel::SoundFileMark::MarkFile(file)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  WriteBytes(file.string() + "-wal", "frames");
  // Making a mark while the log holds writes takes the existing mark away instead of writing one.
  qel::SoundFileMark::Make(file);
  EXPECT_FALSE(fs::exists(qel::SoundFileMark::MarkFile(file))) << "the old mark is taken away too";
  fs::remove(file.string() + "-wal");
  // Removing the log afterwards does not bring the mark back.
  EXPECT_FALSE(qel::SoundFileMark::Holds(file));
}

}  // namespace
