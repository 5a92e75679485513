#pragma once
// The two outside components the diagnostics sheet switches on and off, and the logging library
// it configures: whether their files lie in the installation folder, and the registration of the
// synchronisation objects and of the shell "New" menu extension.
//
// The synchronisation service finds the program's three databases through the objects
// "QelFavorites", "QelActivities" and "QelTypes" under HKEY_LOCAL_MACHINE
// "Windows CE Services\Synchronization\Objects", each naming the provider library as its "Store".
// The "New" menu extension writes and removes its own keys: the program only calls its two
// registration functions and looks for the keys.

#include "QelCommon/StringLean.h"

// The installation folder followed by the file name, as the device names it.
CStringLean GetInstalledFilePath(LPCWSTR fileName);

bool IsSyncDllInstalled();
bool IsNewMenuDllInstalled();
bool IsLogDllInstalled();

// True when all three synchronisation object keys exist.
bool IsSyncRegistered();
// Writes the three object keys, each with "Store" = the provider's path (overwritten when set).
void RegisterSyncObjects();
// Removes the three object keys; the parent key stays.
void UnregisterSyncObjects();

// The "New" menu extension's class identifier, the one its library registers.
extern const WCHAR kNewMenuClassId[];
// True when both the extension's class key and its "New" menu entry exist.
bool IsNewMenuRegistered();
// Calls the extension library's DllRegisterServer (DllUnregisterServer): true when it ran and
// did not fail; false without a call when the library or its entry point is missing.
bool RegisterNewMenu();
bool UnregisterNewMenu();
