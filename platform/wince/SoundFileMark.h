#pragma once
// What a data file was like when it was last known sound: read through page by page at a start,
// or closed by a process that had found it so and met no damage in it since. Reading every page of
// a store of many years takes seconds; a start that finds the file exactly as it was then (same
// file, size and modification time, and no write-ahead log with writes in it) need not read them
// again. Anything else that happened to the file since (a crash, another program, a copy put in
// its place) leaves it different, and the next start reads every page again.
//
// The mark lies beside the file, private to its owner, and is replaced whole.

#include <filesystem>
#include <string>

namespace qel {

class SoundFileMark {
 public:
  SoundFileMark() = delete;

  // True when the file is as it was when the mark was last made.
  static bool Holds(const std::filesystem::path& file);
  // The mark when it holds (for Renew), else empty.
  static std::string Holding(const std::filesystem::path& file);
  // Marks the file as it is now (nothing when it cannot be read; the old mark is then removed).
  static void Make(const std::filesystem::path& file);
  // The mark as it stands (empty when there is none), for Renew.
  static std::string Read(const std::filesystem::path& file);
  // Make, only while the mark still reads `seen`: a mark that another process took away (it
  // found the file damaged) or made again since is left to it. Make, Renew and Remove each hold the
  // data folder's lock (FolderLock) while they compare and write.
  static void Renew(const std::filesystem::path& file, const std::string& seen);
  // Takes the mark away: the next start reads every page.
  static void Remove(const std::filesystem::path& file);

  static std::filesystem::path MarkFile(const std::filesystem::path& file);
};

}  // namespace qel
