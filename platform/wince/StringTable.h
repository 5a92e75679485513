#pragma once
// The compiled string table: built from res/strings.txt by the string-table generator, sorted
// by id. Read it through LoadStringW or qel::LoadStringResource (wince/Resources.h).

#include <cstddef>
#include <span>

#include "wince/WinCETypes.h"

namespace qel {

struct StringTableEntry {
  UINT id;
  const WCHAR* text;  // zero-terminated, never empty
  std::size_t length;
};

// Every entry, in ascending id order, each id once.
std::span<const StringTableEntry> StringTable();

}  // namespace qel
