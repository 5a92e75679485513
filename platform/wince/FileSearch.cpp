/*
 * Holds one search's entries and hands them out in order, each exactly once.
 */
#include "wince/FileSearch.h"

#include <utility>

namespace qel {

FileSearch::FileSearch(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}

bool FileSearch::Next(WIN32_FIND_DATAW& data) {
  if (next_ >= entries_.size()) {
    return false;
  }
  data = entries_[next_++];
  return true;
}

}  // namespace qel
