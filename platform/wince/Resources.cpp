/*
 * Looks up the compiled string table by resource id, serving both the Win32-style LoadStringW and
 * a helper that returns the whole string; both share one binary search.
 */
#include "wince/Resources.h"

#include <algorithm>

#include "wince/StringTable.h"

namespace {

// Binary search over the table, which must be sorted by ascending id; nullptr when the id is
// absent.
const qel::StringTableEntry* FindString(UINT id) {
  const auto table = qel::StringTable();
  const auto found = std::lower_bound(table.begin(), table.end(), id,
                                      [](const qel::StringTableEntry& entry, UINT wanted) { return entry.id < wanted; });
  return found != table.end() && found->id == id ? &*found : nullptr;
}

}  // namespace

int LoadStringW(HINSTANCE /*instance: one table for all modules*/, UINT id, LPWSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const qel::StringTableEntry* entry = FindString(id);
  // Zero size is the pointer mode, which copies nothing and writes the entry's text pointer into
  // the caller's buffer.
  if (bufferMax == 0) {
    if (!entry) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    *reinterpret_cast<const WCHAR**>(buffer) = entry->text;
    return static_cast<int>(entry->length);
  }
  if (!entry) {
    buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // One unit is kept for the terminator: a 10-unit string with bufferMax 5 copies 4 and returns 4;
  // bufferMax 1 yields an empty string.
  const auto copied = std::min(entry->length, static_cast<std::size_t>(bufferMax - 1));
  std::copy_n(entry->text, copied, buffer);
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

namespace qel {

std::u16string LoadStringResource(UINT id) {
  const StringTableEntry* entry = FindString(id);
  return entry ? std::u16string(entry->text, entry->length) : std::u16string();
}

}  // namespace qel
