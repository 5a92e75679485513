#pragma once
// The data folder plays the device: it holds the registry, the object store and the lock files.
// $QUELLORAX_HOME when set, else $XDG_DATA_HOME/Quellorax, else ~/.local/share/Quellorax.

#include <filesystem>

namespace qel {

// The folder, created when missing. Read from the environment at every call, so that a test
// that points QUELLORAX_HOME at a new temporary folder gets a new device.
std::filesystem::path DataFolder();

}  // namespace qel
