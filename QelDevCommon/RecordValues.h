#pragma once
// The property values of one record write: an array of CEPROPVAL that starts with only the
// property ids set, and the texts its string values point to, kept alive as long as the array.

#include <vector>

#include "QelCommon/StringLean.h"
#include "wince/ObjectStore.h"

namespace qel {

class RecordValues {
 public:
  // `count` values carrying the ids in order, every other member zero.
  RecordValues(const CEPROPID* ids, WORD count);

  CEPROPVAL* Data() { return values_.data(); }
  const CEPROPVAL* Data() const { return values_.data(); }
  WORD Count() const { return static_cast<WORD>(values_.size()); }
  CEPROPVAL& operator[](int index) { return values_[index]; }
  const CEPROPVAL& operator[](int index) const { return values_[index]; }

  // Points the value at the text (a null string as the empty text); the array keeps a copy, so
  // the pointer stays valid while the array lives.
  void SetText(CEPROPVAL& value, const CStringLean& text);

 private:
  std::vector<CEPROPVAL> values_;
  std::vector<CStringLean> texts_;
};

}  // namespace qel
