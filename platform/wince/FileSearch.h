#pragma once
// The entries that one FindFirstFileW found, handed out one by one through FindNextFileW.
// Lives behind a search handle (KernelObject) until FindClose.

#include <cstddef>
#include <vector>

#include "wince/Files.h"
#include "wince/KernelObject.h"

namespace qel {

class FileSearch : public KernelObject {
 public:
  explicit FileSearch(std::vector<WIN32_FIND_DATAW> entries);

  // Copies the next entry into `data`; false when none is left.
  bool Next(WIN32_FIND_DATAW& data);

 private:
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t next_ = 0;
};

}  // namespace qel
