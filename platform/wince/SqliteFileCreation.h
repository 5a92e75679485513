#pragma once
// A new SQLite file of the data folder (the registry, the object store) appears to every other
// process whole, or not at all: it is built beside its place under a hidden name and renamed into
// place in one step, while this process holds the folder's creation lock (an flock on the folder
// itself, which writes nothing). A process that finds the file missing while another one makes
// it waits for that lock and then finds the file made; a process that only reads the folder
// (the check at start-up) sees no file, or the whole one.

#include <filesystem>
#include <functional>

namespace qel {

// Makes the file when it does not exist or is empty (an older program's placeholder): `build`
// gets the path of an empty file of mode 0600 beside it and must leave it complete and closed.
// A write-ahead log or rollback journal left beside the missing or empty file is first renamed to
// "<its name>.orphan-<date>-<time>" (and named on standard error): it is kept, but never applied
// to the new file. The caller has judged the file first (CheckSqliteFile): an empty file whose log
// holds writes is not to be made anew. Nothing happens when the file is there. An exception of `build` leaves nothing behind and goes
// on to the caller; a failure of the folder's lock, of the build file or of the rename gives its
// errno (0 when the file exists afterwards).
int MakeSqliteFileWhole(const std::filesystem::path& file,
                        const std::function<void(const std::filesystem::path& building)>& build);

}  // namespace qel
