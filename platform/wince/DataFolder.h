#pragma once
// The data folder plays the device: it holds the registry, the object store and the lock files.
// $QUELLORAX_HOME when set, else $XDG_DATA_HOME/Quellorax, else ~/.local/share/Quellorax, where
// ~ is $HOME or, without it, the home folder of the user's account in the password database. It
// is never a folder shared by all users: without any home there is no data folder.

#include <filesystem>

namespace qel {

// Where the data folder lies, from the environment and the account, without touching the file
// system; empty when no home folder is known.
std::filesystem::path DataFolderLocation();

// The folder, created (readable by its owner only) when missing; empty when no home folder is
// known. Read from the environment at every call, so that a test that points QUELLORAX_HOME at a
// new temporary folder gets a new device.
std::filesystem::path DataFolder();

}  // namespace qel
