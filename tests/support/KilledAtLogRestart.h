#pragma once
// A SQLite file as a writer killed just after it began its write-ahead log anew leaves it: the
// file holds everything committed (the log was copied back into it and emptied), the log holds
// only the header of the next write, and the shared-memory file is the dead process's.

#include <filesystem>
#include <string>

namespace qel::test {

// In a child process: opens the file in WAL mode, runs `committed` (the file's content), copies
// the log back into the file and empties it, then runs `killedWrite` (it must change a page: a
// write of the same bytes writes nothing), and ends at once when that write has put down the
// log's header. Fails the test unless the files are left so (no other connection may be reading
// the file meanwhile).
void LeaveKilledAtLogRestart(const std::filesystem::path& file, const std::string& committed,
                             const std::string& killedWrite);

}  // namespace qel::test
