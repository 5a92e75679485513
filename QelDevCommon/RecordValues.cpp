#include "QelDevCommon/RecordValues.h"

namespace qel {

RecordValues::RecordValues(const CEPROPID* ids, WORD count) : values_(count) {
  for (WORD i = 0; i < count; ++i) {
    values_[i].propid = ids[i];
  }
  texts_.reserve(count);
}

void RecordValues::SetText(CEPROPVAL& value, const CStringLean& text) {
  texts_.push_back(text);
  // The copy shares the text's buffer, which lives as long as the copy does.
  value.val.lpwstr = const_cast<LPWSTR>(texts_.back().GetBuffer());
}

}  // namespace qel
