#include "QelDevCommon/OldReferenceTexts.h"

#include "QelDevCommon/JobDatabase.h"
#include "wince/WideText.h"

namespace qel {

namespace {

// The numbers of the older format and the texts that take their place, pair by pair.
constexpr CEPROPID kNumbers[OldReferenceTexts::kCount] = {
    CJobDatabase::kPropOldWorkType, CJobDatabase::kPropOldProject, CJobDatabase::kPropOldCollaborationType};
constexpr CEPROPID kTexts[OldReferenceTexts::kCount] = {CJobDatabase::kPropWorkType, CJobDatabase::kPropProject,
                                                         CJobDatabase::kPropCollaborationType};

// Where the property stands in the record's layout.
constexpr int PositionOf(CEPROPID id) {
  int position = 0;
  while (position < CJobDatabase::kPropertyCount && CJobDatabase::kLayout[position] != id) {
    ++position;
  }
  return position;
}

constexpr int kPositions[OldReferenceTexts::kCount] = {PositionOf(kNumbers[0]), PositionOf(kNumbers[1]),
                                                       PositionOf(kNumbers[2])};
static_assert(kPositions[0] < CJobDatabase::kVersion0PropertyCount &&
                  kPositions[1] < CJobDatabase::kVersion0PropertyCount &&
                  kPositions[2] < CJobDatabase::kVersion0PropertyCount,
              "the numbers stand among the older format's properties");

}  // namespace

const CEPROPVAL* OldReferenceTexts::Of(const CEPROPVAL* record) {
  for (WORD i = 0; i < kCount; ++i) {
    const LONG number = record[kPositions[i]].val.lVal;
    // -2 leaves the fresh job's empty id, -1 sets the empty text.
    texts_[i][0] = 0;
    if (number != CJobDatabase::kNoOldReference && number != -1) {
      _ltow(number, texts_[i], 10);
    }
    values_[i] = CEPROPVAL{};
    values_[i].propid = kTexts[i];
    values_[i].val.lpwstr = texts_[i];
  }
  return values_;
}

}  // namespace qel
