#pragma once
// The subkey objects of a CRegistryKey: an owning list that closes and deletes each child it
// drops.

#include "QelCommon/PtrListLean.h"

class CRegistryKey;

class CRegistryKeyList : public CPtrListLean {
 public:
  CRegistryKeyList();
  ~CRegistryKeyList() override;

  // Closes and deletes the child.
  void DeleteItem(void* item) override;

  // The child at that index, or null outside 0 .. count - 1.
  CRegistryKey* GetAt(int index) const;
};
