/*
 * Adapts the pointer list to CRegistryKey children: DeleteItem deletes a dropped child through its
 * own type, and GetAt casts stored pointers back.
 */
#include "QelCommon/RegistryKeyList.h"

#include "QelCommon/RegistryKey.h"

namespace {
constexpr int kInitialCapacity = 10;
}

CRegistryKeyList::CRegistryKeyList() : CPtrListLean(true, kInitialCapacity, 0) {}

CRegistryKeyList::~CRegistryKeyList() { RemoveAll(false); }

void CRegistryKeyList::DeleteItem(void* item) { delete static_cast<CRegistryKey*>(item); }

CRegistryKey* CRegistryKeyList::GetAt(int index) const {
  return static_cast<CRegistryKey*>(CPtrListLean::GetAt(index));
}
