#pragma once
// Device paths and Linux paths.
//
// The program speaks the device's backslash paths. On Linux a device path is the Linux absolute
// path with every '/' written as '\': "\home\ann\Quellorax\Logging" is
// "/home/ann/Quellorax/Logging". Reading a device path:
//  - a path without a leading backslash is read from the root as well, as the device resolved it
//    ("home\ann" is "/home/ann");
//  - '/' counts as a separator too, and a run of separators is one ("\\srv\x" is "/srv/x");
//  - "." and ".." are kept as they stand (the caller that needs a resolved path resolves it).
//
// Libraries: the device names a library "X.dll"; in the installation folder that name stands for
// the shared library "libX.so" there (ResolveDeviceFile). Elsewhere a name is taken as it stands.
//
// The installation folder is the folder of the running program (symbolic links resolved).

#include <filesystem>
#include <string>
#include <string_view>

#include "wince/WinCETypes.h"

namespace qel {

// The Linux path of a device path; empty for an empty text.
std::filesystem::path ToLinuxPath(std::u16string_view devicePath);

// The device path of a Linux path (made absolute against the current folder first).
std::u16string ToDevicePath(const std::filesystem::path& linuxPath);

// ToLinuxPath, then the library naming: "X.dll" (any case) directly in the installation folder
// becomes "libX.so" in that folder.
std::filesystem::path ResolveDeviceFile(std::u16string_view devicePath);

// The running program's file (/proc/self/exe) and its folder, the installation folder.
std::filesystem::path ProgramFile();
std::filesystem::path InstallFolder();

// The installation folder as the device records it: a device path ending in a backslash.
std::u16string InstallFolderDevicePath();

// A path's text as wide text and back, without any mapping (file names are UTF-8 on Linux).
std::u16string WidePathText(const std::filesystem::path& path);
std::filesystem::path PathFromWideText(std::u16string_view text);

// A zero-terminated wide text as a view; an empty view for null.
std::u16string_view WideView(LPCWSTR text);

}  // namespace qel
