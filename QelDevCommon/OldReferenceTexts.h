#pragma once
// The reference texts that the conversion of an activity record of the older format adds (its
// last three properties): what CJobDatabase reads from the record's numbers into a fresh job,
// written as it writes a job's references. Made without a job: a conversion makes a million.

#include "wince/ObjectStore.h"

namespace qel {

class OldReferenceTexts {
 public:
  static constexpr WORD kCount = 3;

  // `record` holds the properties of CJobDatabase::kLayout in its order, up to the older
  // format's count. The values for its numbers, valid until the next call.
  const CEPROPVAL* Of(const CEPROPVAL* record);

 private:
  WCHAR texts_[kCount][34];  // room for any number (_ltow)
  CEPROPVAL values_[kCount];
};

}  // namespace qel
