#pragma once
// A toolbar resource as data: the command ids of its entries in order (0 for a separator)
// and the size of its images; the n-th button that is not a separator shows image n.

#include <vector>

#include "wince/WinCETypes.h"

namespace qel {

struct ToolbarDefinition {
  std::vector<UINT> commands;
  int imageSize = 16;
};

}  // namespace qel
